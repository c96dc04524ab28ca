'use strict';
// The page script in a small stand-in of a browser window: the scope guard's
// target function, its bounce limits, and the desktop bridge's message rules.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const vm = require('node:vm');

const SCRIPT = fs.readFileSync(process.env.ORVEK_PAGE_SCRIPT, 'utf8');
const MAKER = process.env.ORVEK_MAKER_DOMAIN || 'orvek.example';

class Storage {
  constructor() { this.items = new Map(); }
  getItem(k) { return this.items.has(k) ? this.items.get(k) : null; }
  setItem(k, v) { this.items.set(k, String(v)); }
}
const brokenStorage = {
  getItem() { throw new Error('SecurityError'); },
  setItem() { throw new Error('SecurityError'); },
};

// Runs the script in a fresh document and answers what it did.
function load({href, panel, referrer = '', inFrame = false, storage = new Storage(),
  now = 1_000_000, shell}) {
  const replaced = [];
  const posted = [];
  const listeners = [];
  const win = {
    location: {
      href,
      get origin() { return new URL(this.href).origin; },
      replace(url) { replaced.push(String(url)); },
    },
    document: {referrer},
    sessionStorage: storage,
    addEventListener(type, fn) { if (type === 'message') listeners.push(fn); },
    postMessage(data, targetOrigin) { posted.push({to: 'self', data, targetOrigin}); },
  };
  win.self = win;
  win.top = inFrame ? {} : win;
  if (panel !== undefined) win.__OV_PANEL_URL = panel;
  if (shell !== undefined) win.__OV_SHELL__ = shell;
  const FakeDate = {now: () => now};
  vm.runInNewContext(SCRIPT, {window: win, URL, JSON, Date: FakeDate, Math});
  const send = (data, origin, source) => {
    for (const fn of listeners) fn({data, origin, source});
  };
  return {win, replaced, posted, send, storage};
}

// ---------------------------------------------------------------------------
// Scope guard: target function

test('target function follows the panel rules', () => {
  const {win} = load({href: 'https://h.example/app/ternavo'});
  const target = win.__ovScopeTarget;
  assert.equal(typeof target, 'function');
  const start = 'https://H.example/app/P?x=1';
  const startSerialised = 'https://h.example/app/P?x=1';
  const rows = [
    ['https://h.example/', '', startSerialised, 'root is a launcher entry page'],
    ['https://h.example/index.html', '', startSerialised, 'index.html'],
    ['https://h.example/index.htm', '', startSerialised, 'index.htm'],
    ['https://h.example/home', '', startSerialised, 'home'],
    ['https://h.example/home/x', '', '', 'under home is no entry page'],
    ['https://h.example/app/P', '', '', 'the own panel'],
    ['https://h.example/app/P/sub', '', '', 'under the own panel'],
    ['https://h.example/app/Q', 'https://h.example/home', startSerialised,
      'another panel reached from an entry page'],
    ['https://h.example/app/Q', '', '', 'another panel with no referrer'],
    ['https://h.example/app/Q', 'https://h.example/app/R', '', 'referrer not an entry page'],
    ['https://h.example/app/Q', 'https://other.example/', '', 'referrer of another site'],
    ['https://h.example/app/Q', 'not a url', '', 'unreadable referrer'],
    ['https://h.example/app/PX', '', '', 'own prefix plus letters is not the own panel'],
    ['https://h.example/app/PX', 'https://h.example/', startSerialised,
      'own prefix plus letters from an entry page'],
    ['https://h.example/?next=/x', '', '', 'hand-off key next'],
    ['https://h.example/?ticket', '', '', 'hand-off key without value'],
    ['https://h.example/?orvek_sso=', '', '', 'hand-off key with empty value'],
    ['https://h.example/?nexty=1', '', startSerialised, 'a longer key is no hand-off key'],
    ['https://other.example/', '', '', 'another host'],
    ['http://h.example/', '', '', 'another scheme is another origin'],
    ['https://h.example:8443/', '', '', 'another port is another origin'],
    ['not a url', '', '', 'here does not parse'],
  ];
  for (const [here, referrer, expected, why] of rows) {
    assert.equal(target(start, here, referrer), expected, why);
  }
  for (const key of ['auth', 'next', 'redirect', 'share', 'orvek_sso', 'signin', 'login',
    'ticket']) {
    assert.equal(target(start, `https://h.example/?${key}=1`, ''), '', key);
  }
  const browser = 'https://h.example/app/browser';
  assert.equal(target(browser, 'https://h.example/', ''), '', 'browser panel is exempt');
  assert.equal(target('https://h.example/app/', 'https://h.example/', ''), '',
      'start without a panel segment');
  assert.equal(target('https://h.example/other', 'https://h.example/', ''), '');
  assert.equal(target('nope', 'https://h.example/', ''), '', 'start does not parse');
});

// ---------------------------------------------------------------------------
// Scope guard: bounces

const PANEL = 'https://h.example/app/ternavo?standalone=1';

test('four quick drifts: three bounces, the fourth stays', () => {
  const storage = new Storage();
  const results = [];
  for (let i = 0; i < 4; i++) {
    const doc = load({href: 'https://h.example/', panel: PANEL, storage, now: 1e6 + i * 14_000});
    results.push(doc.replaced);
  }
  assert.deepEqual(results, [[PANEL], [PANEL], [PANEL], []]);
  assert.equal(storage.getItem('orvek.scope.bounce'), JSON.stringify({n: 3, t: 1e6 + 2 * 14_000}));
  const later = load({href: 'https://h.example/', panel: PANEL, storage,
    now: 1e6 + 2 * 14_000 + 15_000});
  assert.deepEqual(later.replaced, [PANEL], 'after 15 s without a bounce it bounces again');
  assert.equal(storage.getItem('orvek.scope.bounce'),
      JSON.stringify({n: 1, t: 1e6 + 2 * 14_000 + 15_000}));
});

test('stored counter values are read defensively', () => {
  const rows = [
    [JSON.stringify({n: 2.9, t: 1e6}), [PANEL], 'n truncated to 2'],
    [JSON.stringify({n: 3, t: 1e6}), [], 'limit reached'],
    [JSON.stringify({n: 4294967296, t: 1e6}), [], 'huge n saturates, never wraps to 0'],
    [JSON.stringify({n: '5', t: 1e6}), [PANEL], 'n not a number counts as 0'],
    [JSON.stringify({n: 5}), [PANEL], 't missing'],
    ['[]', [PANEL], 'not an object of the right shape'],
  ];
  for (const [stored, expected, why] of rows) {
    const storage = new Storage();
    storage.setItem('orvek.scope.bounce', stored);
    assert.deepEqual(load({href: 'https://h.example/', panel: PANEL, storage, now: 1e6 + 10})
        .replaced, expected, why);
  }
});

test('without session storage the count travels in the address', () => {
  const rows = [
    ['https://h.example/', [PANEL + '&ovb=1'], 'first drift'],
    ['https://h.example/?ovb=1', [PANEL + '&ovb=2'], 'second drift'],
    ['https://h.example/?ovb=2', [], 'third drift stays'],
    ['https://h.example/?a=1&ovb=7', [], 'after "&"'],
    ['https://h.example/?xovb=5', [PANEL + '&ovb=1'], 'only directly after ? or &'],
  ];
  for (const [href, expected, why] of rows) {
    assert.deepEqual(load({href, panel: PANEL, storage: brokenStorage}).replaced, expected, why);
  }
  const storage = new Storage();
  storage.setItem('orvek.scope.bounce', 'not json');
  assert.deepEqual(load({href: 'https://h.example/', panel: PANEL, storage}).replaced,
      [PANEL + '&ovb=1'], 'stored text that is not JSON');
  const withOvb = 'https://h.example/app/ternavo?ovb=9';
  assert.deepEqual(load({href: 'https://h.example/', panel: withOvb, storage: brokenStorage})
      .replaced, ['https://h.example/app/ternavo?ovb=1'], 'an earlier ovb is replaced');
});

test('the guard never navigates a frame, a page without panel address, or twice', () => {
  assert.deepEqual(load({href: 'https://h.example/', panel: PANEL, inFrame: true}).replaced, []);
  assert.deepEqual(load({href: 'https://h.example/'}).replaced, []);
  assert.deepEqual(load({href: 'https://h.example/', panel: ''}).replaced, []);
  assert.deepEqual(load({href: 'https://h.example/', panel: 42}).replaced, []);
  const doc = load({href: 'https://h.example/app/ternavo', panel: PANEL});
  assert.equal(doc.win.__OV_SCOPE_GUARD__, true);
  assert.equal(doc.win.__ORVEK_DESKTOP__, true);
  assert.equal(doc.win.__ORVEK_DESKTOP_BRIDGE_INSTALLED__, true);
});

// ---------------------------------------------------------------------------
// Desktop bridge

// A script interface whose tts_available answers when the test says so.
function fakeShell({available = true, deferred = false, failing = false} = {}) {
  const calls = [];
  let release;
  const shell = {
    calls,
    release: () => release(),
    invoke(name, args) {
      calls.push([name, args]);
      if (name === 'tts_available') {
        if (!deferred) return Promise.resolve(available);
        return new Promise((resolve) => { release = () => resolve(available); });
      }
      return failing ? Promise.reject(new Error('no tts backend')) : Promise.resolve(null);
    },
  };
  return shell;
}

// Objects made inside the page's realm compared by value.
const plain = (value) => JSON.parse(JSON.stringify(value));
const tick = () => new Promise((resolve) => setImmediate(resolve));
const speakCalls = (shell) => shell.calls.filter(([name]) => name === 'tts_speak');

test('speak messages: trusted origins only', async () => {
  const rows = [
    ['https://h.example', true, 'the document\'s own origin'],
    [`https://${MAKER}`, true, 'the maker\'s domain'],
    [`http://sub.${MAKER}:8080`, true, 'a subdomain over plain http'],
    ['http://localhost:3000', true, 'localhost'],
    ['http://127.0.0.1', true, 'loopback'],
    [`https://evil${MAKER}`, false, 'a longer name is no subdomain'],
    [`https://${MAKER}.evil.example`, false, 'the domain as a prefix'],
    ['https://other.example', false, 'another host'],
    ['null', false, 'an opaque origin that does not parse'],
  ];
  for (const [origin, trusted, why] of rows) {
    const shell = fakeShell();
    const doc = load({href: 'https://h.example/app/ternavo', shell});
    doc.send({type: 'orvek.tts.speak', text: 'salam'}, origin);
    await tick();
    assert.equal(speakCalls(shell).length, trusted ? 1 : 0, why);
  }
});

test('speak messages pass text, language and rate by the rules', async () => {
  const long = 'x'.repeat(401);
  const rows = [
    [{text: 'salam'}, {text: 'salam', lang: 'fa-IR', rate: 1}],
    [{text: '  hi  ', lang: '', rate: 2}, {text: 'hi', lang: '', rate: 2}],
    [{text: 'hi', lang: 'en-US', rate: 0.5}, {text: 'hi', lang: 'en-US', rate: 0.5}],
    [{text: 'hi', rate: 2.5}, {text: 'hi', lang: 'fa-IR', rate: 1}],
    [{text: 'hi', rate: 0}, {text: 'hi', lang: 'fa-IR', rate: 1}],
    [{text: 'hi', rate: '1.5'}, {text: 'hi', lang: 'fa-IR', rate: 1}],
    [{text: 'hi', lang: 7}, {text: 'hi', lang: 'fa-IR', rate: 1}],
    [{text: long}, {text: 'x'.repeat(400), lang: 'fa-IR', rate: 1}],
    [{text: ' '.repeat(400) + 'late'}, null],  // cut first, then trimmed: nothing left
    [{text: '   '}, null],
    [{text: 42}, null],
  ];
  for (const [message, expected] of rows) {
    const shell = fakeShell();
    const doc = load({href: 'https://h.example/', shell});
    doc.send({type: 'orvek.tts.speak', ...message}, 'https://h.example');
    await tick();
    assert.deepEqual(plain(speakCalls(shell).map(([, args]) => args)), expected ? [expected] : [],
        JSON.stringify(message));
  }
});

test('a failing speak or stop never reaches the page as an unhandled rejection', async () => {
  const unhandled = [];
  const record = (reason) => unhandled.push(reason);
  process.on('unhandledRejection', record);
  try {
    const shell = fakeShell({failing: true});
    const doc = load({href: 'https://h.example/', shell});
    doc.send({type: 'orvek.tts.speak', text: 'a'}, 'https://h.example');
    await tick();
    doc.send({type: 'orvek.tts.stop'}, 'https://h.example');
    await tick();
    await tick();
    assert.deepEqual(shell.calls.map(([name]) => name), ['tts_available', 'tts_speak', 'tts_stop']);
    assert.deepEqual(unhandled, []);
  } finally {
    process.off('unhandledRejection', record);
  }
});

test('the probe runs once per document; a stop never starts one', async () => {
  const shell = fakeShell();
  const doc = load({href: 'https://h.example/', shell});
  doc.send({type: 'orvek.tts.stop'}, 'https://h.example');
  await tick();
  assert.deepEqual(shell.calls, [], 'stop before any probe does nothing');
  doc.send({type: 'orvek.tts.speak', text: 'a'}, 'https://h.example');
  await tick();
  doc.send({type: 'orvek.tts.speak', text: 'b'}, 'https://h.example');
  doc.send({type: 'orvek.tts.stop'}, 'https://h.example');
  doc.send({type: 'orvek.tts.other'}, 'https://h.example');
  doc.send({type: 'other.tts.speak', text: 'c'}, 'https://h.example');
  await tick();
  assert.deepEqual(shell.calls.map(([name]) => name),
      ['tts_available', 'tts_speak', 'tts_speak', 'tts_stop']);
});

test('ping while the probe is pending: pong later, the speak is dropped', async () => {
  const shell = fakeShell({deferred: true});
  const doc = load({href: 'https://h.example/', shell});
  const source = {posted: [], postMessage(data, origin) { this.posted.push([data, origin]); }};
  doc.send({type: 'orvek.tts.ping'}, `https://a.${MAKER}`, source);
  doc.send({type: 'orvek.tts.speak', text: 'dropped'}, 'https://h.example');
  await tick();
  assert.deepEqual(source.posted, []);
  shell.release();
  await tick();
  assert.deepEqual(plain(source.posted), [[{type: 'orvek.tts.pong'}, `https://a.${MAKER}`]]);
  assert.equal(speakCalls(shell).length, 0);
});

test('pong goes to this window with "*" for an opaque sender', async () => {
  const shell = fakeShell();
  const doc = load({href: 'https://h.example/', shell});
  doc.win.location.href = 'https://h.example/';
  // An opaque origin is trusted only when it is the document's own.
  Object.defineProperty(doc.win.location, 'origin', {get: () => 'null'});
  doc.send({type: 'orvek.tts.ping'}, 'null', null);
  await tick();
  assert.deepEqual(plain(doc.posted), [{to: 'self', data: {type: 'orvek.tts.pong'}, targetOrigin: '*'}]);
});

test('no host speech: no pong and no speech', async () => {
  const rows = [
    ['tts_available answers false', fakeShell({available: false})],
    ['no script interface', undefined],
    ['invoke throws', {invoke() { throw new Error('boom'); }}],
    ['tts_available rejects', {invoke: () => Promise.reject(new Error('denied'))}],
  ];
  for (const [why, shell] of rows) {
    const doc = load({href: 'https://h.example/', shell});
    const source = {posted: [], postMessage(d) { this.posted.push(d); }};
    doc.send({type: 'orvek.tts.ping'}, 'https://h.example', source);
    doc.send({type: 'orvek.tts.speak', text: 'x'}, 'https://h.example');
    await tick();
    assert.deepEqual(source.posted, [], why);
    if (shell && shell.calls) assert.equal(speakCalls(shell).length, 0, why);
  }
});

test('a second copy of the script installs nothing twice', async () => {
  const shell = fakeShell();
  const doc = load({href: 'https://h.example/', shell});
  vm.runInNewContext(SCRIPT, {window: doc.win, URL, JSON, Date, Math});
  doc.send({type: 'orvek.tts.speak', text: 'once'}, 'https://h.example');
  await tick();
  assert.equal(speakCalls(shell).length, 1);
});
