// The player's page in webkit: see player.js.
'use strict';
require('./player.js').playerSuite('webkit');
