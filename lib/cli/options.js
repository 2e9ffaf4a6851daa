'use strict';
// The command line of `tessaline`: [--extensions] [--module] [conversion
// options] [-o DIR [-j N]] [FILE...].

const USAGE_TEXT =
  'Usage: tessaline [--extensions] [--module] [-o DIR] [FILE...]\n' +
  '\n' +
  'Converts Markdown to HTML. With no FILE, or when FILE is -, reads\n' +
  'standard input. The HTML goes to standard output, or with -o into\n' +
  'DIR/NAME.html for each FILE (NAME being its file name without the\n' +
  'last extension).\n' +
  '\n' +
  '  --extensions   add pipe tables, task lists, strikethrough, footnotes\n' +
  '                 and heading attributes to CommonMark\n' +
  '  --module       write an ECMAScript module whose default export is the\n' +
  '                 HTML (DIR/NAME.js with -o)\n' +
  '  --heading-ids  give every heading without a written id the slug of its text\n' +
  '  --frontmatter  leave out a leading YAML front matter block\n' +
  '  --raw-html=keep|escape|omit\n' +
  '                 pass raw HTML through (the default), write it as text,\n' +
  '                 or replace it by a comment\n' +
  '  --safe-urls    empty destinations for javascript:, vbscript:, file: and\n' +
  '                 data: URLs, and no on... heading attributes\n' +
  '  -o, --output DIR\n' +
  '                 write one file per input into DIR (created if needed)\n' +
  '  -j, --jobs N   with -o, convert N files at once (default: one per\n' +
  '                 processor); the outputs and messages are the same\n' +
  '  -h, --help     show this text\n' +
  '  --version      show the version\n';

class UsageError extends Error {}

// At most this many at once, whatever is asked: more only cost memory.
const MOST_JOBS = 256;

// A whole number from 1 on (capped at MOST_JOBS), or null.
function parseJobs(text) {
  if (!/^[0-9]{1,9}$/.test(text) || Number(text) === 0) return null;
  return Math.min(Number(text), MOST_JOBS);
}

const badJobs = (text) => new UsageError(`-j needs a whole number from 1 on, not '${text}'`);

// The options, or a UsageError whose message is the one line to report.
function parseCommandLine(args) {
  const options = {
    extensions: false, module: false, help: false, version: false, outputDir: null, jobs: null, inputs: [],
    conversion: {},
  };
  let optionsEnded = false;
  for (let i = 0; i < args.length; ++i) {
    const arg = args[i];
    if (optionsEnded || arg === '-' || !arg.startsWith('-')) {
      options.inputs.push(arg);
    } else if (arg === '--') {
      optionsEnded = true;
    } else if (arg === '--extensions') {
      options.extensions = true;
    } else if (arg === '--module') {
      options.module = true;
    } else if (arg === '--heading-ids') {
      options.conversion.headingIds = true;
    } else if (arg === '--frontmatter') {
      options.conversion.frontmatter = true;
    } else if (arg === '--safe-urls') {
      options.conversion.safeUrls = true;
    } else if (arg.startsWith('--raw-html=')) {
      const mode = arg.slice(11);
      if (!['keep', 'escape', 'omit'].includes(mode)) return new UsageError(`--raw-html takes keep, escape or omit, not ${mode}`);
      options.conversion.rawHtml = mode;
    } else if (arg === '-h' || arg === '--help') {
      options.help = true;
    } else if (arg === '--version') {
      options.version = true;
    } else if (arg === '-o' || arg === '--output') {
      if (i + 1 === args.length) return new UsageError(`option ${arg} needs a directory`);
      options.outputDir = args[++i];
    } else if (arg.startsWith('--output=')) {
      options.outputDir = arg.slice(9);
    } else if (arg === '-j' || arg === '--jobs') {
      if (i + 1 === args.length) return new UsageError(`option ${arg} needs a number`);
      options.jobs = parseJobs(args[++i]);
      if (options.jobs === null) return badJobs(args[i]);
    } else if (arg.startsWith('--jobs=') || (arg.startsWith('-j') && arg.length > 2)) {
      const value = arg.slice(arg.startsWith('--jobs=') ? 7 : 2);
      options.jobs = parseJobs(value);
      if (options.jobs === null) return badJobs(value);
    } else if (arg.startsWith('-o') && arg.length > 2) {
      options.outputDir = arg.slice(2);
    } else {
      return new UsageError(`unknown option ${arg}`);
    }
  }
  if (options.help || options.version) return options;
  options.jobs ??= Math.min(require('node:os').availableParallelism(), MOST_JOBS);
  if (options.outputDir !== null) {
    if (options.outputDir === '') return new UsageError('-o needs a directory');
    if (options.inputs.length === 0) return new UsageError('-o needs at least one FILE');
    if (options.inputs.includes('-')) return new UsageError('standard input cannot be written with -o');
  } else if (options.inputs.length > 1) {
    return new UsageError('several FILEs need -o DIR');
  }
  return options;
}

// DIR/NAME.html (or .js for module text), NAME being the input's file name
// without its last extension; a leading dot names a hidden file instead.
function outputPathFor(dir, input, module) {
  let name = input;
  while (name.length > 1 && name.endsWith('/')) name = name.slice(0, -1);
  const slash = name.lastIndexOf('/');
  if (slash >= 0) name = name.slice(slash + 1);
  const dot = name.lastIndexOf('.');
  if (dot > 0) name = name.slice(0, dot);
  return `${dir.endsWith('/') ? dir : `${dir}/`}${name}${module ? '.js' : '.html'}`;
}

module.exports = { USAGE_TEXT, UsageError, parseCommandLine, outputPathFor };
