#!/usr/bin/env node
'use strict';
// Runs the command-line program that the package build leaves in build/,
// with the same arguments, standard streams and exit status.
const { spawnSync } = require('node:child_process');
const path = require('node:path');

const program = path.join(__dirname, '..', 'build', 'tessaline');
const result = spawnSync(program, process.argv.slice(2), { stdio: 'inherit' });
if (result.error) {
  process.stderr.write(
    result.error.code === 'ENOENT'
      ? `tessaline: ${program} is missing; build it with "npm install" or "npm run build"\n`
      : `tessaline: could not run ${program}: ${result.error.message}\n`);
  process.exit(1);
}
if (result.signal) process.kill(process.pid, result.signal);
process.exit(result.status ?? 1);
