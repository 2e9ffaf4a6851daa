// TypeScript: the typed example in tests/integration/typed must check cleanly
// against the package's declarations. Its @ts-expect-error lines make the
// check fail as well when a declaration is too loose (an `any` would leave
// them unused, which tsc reports).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const example = path.join(root, 'tests/integration/typed');
const tsc = path.join(root, 'node_modules/.bin/tsc');

// The example is checked as an application would be: in its own directory,
// with the package and the tools' types under its node_modules.
const consumer = mkdtempSync(path.join(tmpdir(), 'tessaline-typed-'));
after(() => rmSync(consumer, { recursive: true, force: true }));

test('tsc --noEmit accepts the typed example', () => {
  cpSync(example, consumer, { recursive: true });
  mkdirSync(path.join(consumer, 'node_modules/@types'), { recursive: true });
  symlinkSync(root, path.join(consumer, 'node_modules/tessaline'), 'dir');
  for (const name of ['vite', 'rollup', 'esbuild', '@types/node']) {
    symlinkSync(path.join(root, 'node_modules', name), path.join(consumer, 'node_modules', name), 'dir');
  }
  const result = spawnSync(tsc, ['--noEmit', '-p', path.join(consumer, 'tsconfig.json')], {
    cwd: consumer,
    encoding: 'utf8',
    timeout: 120_000,
  });
  assert.equal(result.error, undefined, `could not run tsc: ${result.error?.message}`);
  assert.equal(result.stdout + result.stderr, '');
  assert.equal(result.status, 0);
});
