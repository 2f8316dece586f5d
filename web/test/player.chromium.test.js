// The player's page in chromium: see player.js.
'use strict';
require('./player.js').playerSuite('chromium');
