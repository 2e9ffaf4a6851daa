// `node --import tessaline/register`: Markdown imports through Node's module
// customization hooks, run in child processes as a user would run them.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { projectDocHtml } from '../integration/expected.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const project = path.join(root, 'tests/integration/project');

// The project directory lies inside the package, so `tessaline/...` resolves
// to this package exactly as it would from an application's node_modules.
function runNode(args, env = {}) {
  const result = spawnSync(process.execPath, args, {
    cwd: project,
    encoding: 'utf8',
    env: { ...process.env, ...env },
    timeout: 60_000,
  });
  assert.equal(result.error, undefined, `could not run node: ${result.error?.message}`);
  return result;
}

function runJson(args, env) {
  const result = runNode(args, env);
  assert.equal(result.status, 0, `node ${args.join(' ')} failed:\n${result.stderr}`);
  return JSON.parse(result.stdout);
}

describe('Markdown imports under the Node.js hooks', () => {
  const cases = [
    { name: '--import tessaline/register', args: ['--import', 'tessaline/register'], expected: projectDocHtml.extended },
    { name: '--import tessaline/register-plain', args: ['--import', 'tessaline/register-plain'], expected: projectDocHtml.plain },
    {
      name: 'register() with data { extensions: false }',
      args: ['--import', './register-by-hand.mjs'],
      env: { TESSALINE_HOOKS_DATA: '{"extensions":false}' },
      expected: projectDocHtml.plain,
    },
    {
      name: 'register() without data',
      args: ['--import', './register-by-hand.mjs'],
      env: { TESSALINE_HOOKS_DATA: 'null' },
      expected: projectDocHtml.extended,
    },
  ];
  for (const { name, args, env, expected } of cases) {
    test(`${name}: static, dynamic and query-string imports yield the HTML`, () => {
      const out = runJson([...args, 'print.mjs'], env);
      assert.equal(out.html, expected);
      assert.equal(out.dynamicIsSameModule, true);
      assert.equal(out.withQuery, expected);
    });
  }

  test('hook data of the wrong type stops the program with a clear message', () => {
    const result = runNode(['--import', './register-by-hand.mjs', 'print.mjs'], {
      TESSALINE_HOOKS_DATA: '{"extensions":"no"}',
    });
    assert.notEqual(result.status, 0);
    assert.match(result.stderr, /data\.extensions must be a boolean/);
    assert.equal(result.stdout, '');
  });
});

describe('errors from Markdown imports', () => {
  let dir;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'tessaline-hooks-'));
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  test('a file that is not UTF-8 rejects the import with the add-on message naming the file', () => {
    const bad = path.join(dir, 'bad.md');
    writeFileSync(bad, Buffer.from([0x23, 0x20, 0x61, 0xff, 0x0a]));
    const out = runJson(['--import', 'tessaline/register', 'import-path.mjs', bad]);
    assert.deepEqual(out, {
      name: 'Error',
      isError: true,
      message: `Failed to read file ${bad}: stream did not contain valid UTF-8`,
    });
  });

  test('a path with spaces and non-ASCII characters reaches the add-on decoded', () => {
    const file = path.join(dir, 'a dir é', 'x.md');
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, '*hi*\n');
    const out = runJson(['--import', 'tessaline/register', 'import-path.mjs', file]);
    assert.deepEqual(out, { html: '<p><em>hi</em></p>\n' });
  });
});
