// Builds of the player's page bundled by the tests themselves from the compiled program
// (as scripts/build-web.sh leaves it), for the tests of a new build on the host: another
// build is the same program with a mark in its wasm, so that all of its code's names change.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.join(__dirname, '..', '..');

// The compiled program's folder.
function compiled() {
  const dir = path.resolve(process.env.QF_WEB_PROGRAM || path.join(ROOT, 'build', 'web', 'program'));
  if (!fs.existsSync(path.join(dir, 'quadflip.wasm')))
    throw new Error(`no compiled page in ${dir}: run scripts/build-web.sh first`);
  return dir;
}

// A wasm custom section: ignored by the engine, but it makes another build of the file.
function marked(wasm, mark) {
  const name = Buffer.from('quadflip-test-build');
  const body = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  assert.ok(body.length < 128);
  return Buffer.concat([wasm, Buffer.from([0, body.length]), body]);
}

// Bundles the compiled program into `dir` and reads back what the build's worker lists.
// A build made `age` seconds ago, as the bundler stamps it (SOURCE_DATE_EPOCH, as for a
// commit that old): the host (which answers 304 by the files' times) must see the later
// build as new, though its index.html and worker are the same sizes.
function bundle(dir, wasm, age) {
  const wasmFile = path.join(path.dirname(dir), `${path.basename(dir)}.wasm`);
  fs.writeFileSync(wasmFile, wasm);
  const stamp = Math.floor(Date.now() / 1000) - age;
  execFileSync('bash', [path.join(ROOT, 'scripts', 'bundle-web.sh'), dir,
                        path.join(compiled(), 'quadflip.js'), wasmFile],
               { stdio: 'pipe', env: { ...process.env, SOURCE_DATE_EPOCH: String(stamp) } });
  for (const f of fs.readdirSync(dir))
    assert.equal(Math.floor(fs.statSync(path.join(dir, f)).mtimeMs / 1000), stamp, `${f}: the build's time`);
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const files = JSON.parse(/var FILES = (\[.*\]);/.exec(sw)[1].replace(/'/g, '"'));
  return {
    dir, files,
    build: /var BUILD = '(\w+)'/.exec(sw)[1],
    code: /var CODE = '([^']+)'/.exec(sw)[1],
    wasm: files.find((f) => f.endsWith('.wasm')),
  };
}

module.exports = { compiled, marked, bundle };
