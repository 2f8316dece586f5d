// The player's page in firefox: see player.js.
'use strict';
require('./player.js').playerSuite('firefox');
