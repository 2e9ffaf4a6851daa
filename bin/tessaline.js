#!/usr/bin/env node
'use strict';
// tessaline [--extensions] [--module] [-o DIR] [FILE...]: Markdown to HTML
// through the add-on. `tessaline build` builds the add-on from source.
const { run } = require('../lib/cli/run.js');

const status = run(process.argv.slice(2));
if (typeof status === 'number') {
  process.exitCode = status;
} else {
  status.then((code) => { process.exitCode = code; });
}
