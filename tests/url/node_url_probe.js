// The reference side of the differential test: the same line format as
// url_probe, answered by Node's WHATWG URL class.
const readline = require('readline');
const rl = readline.createInterface({ input: process.stdin });
const keys = ['href', 'origin', 'protocol', 'username', 'password', 'host', 'hostname', 'port',
  'pathname', 'search', 'hash'];
rl.on('line', (line) => {
  if (line.length === 0) return;
  let out = { failure: true };
  try {
    const request = JSON.parse(line);
    const url = request.base == null ? new URL(request.input) : new URL(request.input, request.base);
    out = {};
    for (const k of keys) out[k] = url[k];
  } catch (e) {
    out = { failure: true };
  }
  process.stdout.write(JSON.stringify(out) + '\n');
});
