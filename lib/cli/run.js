'use strict';
// The `tessaline` command line over the add-on: every option, message and
// exit status of the native program in src/cli/.
const fs = require('node:fs');
const { USAGE_TEXT, UsageError, parseCommandLine, outputPathFor } = require('./options.js');
const { osErrorText } = require('./os_error_text.js');
const { readAll } = require('./read_input.js');
const { writeAll, replaceFile } = require('./write_output.js');
const { version } = require('../../package.json');

function report(message) {
  try {
    writeAll(2, Buffer.from(`tessaline: ${message}\n`));
  } catch {
    // Nowhere left to say it; the exit status still tells.
  }
}

// The text of a module whose default export is `html`, escaped as the
// add-on escapes it for processMarkdown (a carriage return as "\r").
function moduleTextOf(html) {
  const escaped = html.replace(/[\\`\r]|\$\{/g, (found) => (found === '\r' ? '\\r' : `\\${found}`));
  return `export default \`${escaped}\`;`;
}

// The add-on is loaded only when there is something to convert, so that
// --help, --version and usage errors work without it.
function addon() {
  return require('../load_addon.js').loadAddon();
}

function isOutOfMemory(error) {
  return error instanceof RangeError;
}

function convertStandardInput(options) {
  let bytes;
  try {
    bytes = readAll(0);
  } catch (error) {
    throw new Error(`Failed to read standard input: ${isOutOfMemory(error) ? 'out of memory' : osErrorText(error)}`);
  }
  let html;
  try {
    html = addon().markdownToHtml(bytes, { ...options.conversion, extensions: options.extensions });
  } catch (error) {
    if (error.code === 'TESSALINE_ADDON_MISSING') throw error;
    throw new Error(`Failed to read standard input: ${isOutOfMemory(error) ? 'out of memory' : error.message}`);
  }
  return options.module ? moduleTextOf(html) : html;
}

// The same with conversion options: the file is read here and converted
// with markdownToHtml; the errors are worded as the add-on's.
function convertFileWithOptions(input, options) {
  const { markdownToHtml } = addon();
  let bytes;
  try {
    bytes = fs.readFileSync(input);
  } catch (error) {
    throw new Error(`Failed to read file ${input}: ${isOutOfMemory(error) ? 'out of memory' : osErrorText(error)}`);
  }
  let html;
  try {
    html = markdownToHtml(bytes, { ...options.conversion, extensions: options.extensions });
  } catch (error) {
    throw new Error(`Failed to read file ${input}: ${isOutOfMemory(error) ? 'out of memory' : error.message}`);
  }
  return Buffer.from(options.module ? moduleTextOf(html) : html);
}

// The HTML or module text of one file; errors name the file.
function convertFile(input, options) {
  if (Object.keys(options.conversion).length > 0) return convertFileWithOptions(input, options);
  const { processMarkdown, htmlOfFile, htmlBytesOfFile } = addon();
  try {
    // The bytes straight from the add-on, where it offers them: no string
    // to make and turn back into bytes.
    if (htmlBytesOfFile) {
      const result = htmlBytesOfFile(input, options.extensions, options.module);
      return typeof result === 'string' ? Buffer.from(result) : result;
    }
    return Buffer.from(options.module ? processMarkdown(input, options.extensions) : htmlOfFile(input, options.extensions));
  } catch (error) {
    if (isOutOfMemory(error)) throw new Error(`Failed to read file ${input}: out of memory`);
    throw error;
  }
}

function convertToStdout(options) {
  let output;
  try {
    const fromStdin = options.inputs.length === 0 || options.inputs[0] === '-';
    output = fromStdin ? Buffer.from(convertStandardInput(options)) : convertFile(options.inputs[0], options);
  } catch (error) {
    report(error.message.replace(/^tessaline: /, ''));
    return 1;
  }
  try {
    writeAll(1, output);
  } catch (error) {
    report(`Failed to write standard output: ${osErrorText(error)}`);
    return 1;
  }
  return 0;
}

// The device and inode of `file`, or null when it does not exist.
function identityOf(file) {
  try {
    const { dev, ino } = fs.statSync(file);
    return `${dev}:${ino}`;
  } catch {
    return null;
  }
}

// Refuses, before anything is written, two inputs that map to one output and
// an output that is one of the inputs under another name (a link, "./").
function outputsAreSafe(options, outputs) {
  const seen = new Set();
  for (const output of outputs) {
    if (seen.has(output)) {
      report(`several inputs would be written to ${output}`);
      return false;
    }
    seen.add(output);
  }
  const inputs = new Map();
  for (const input of options.inputs) {
    const identity = identityOf(input);
    if (identity !== null && !inputs.has(identity)) inputs.set(identity, input);
  }
  for (const output of outputs) {
    const input = inputs.get(identityOf(output));
    if (input !== undefined) {
      report(`output ${output} is the same file as input ${input}; nothing was written`);
      return false;
    }
  }
  return true;
}

// Converts every FILE into its own file inside the output directory. A file
// that fails is reported and the others are still converted.
function convertToDirectory(options) {
  const dir = options.outputDir;
  const outputs = options.inputs.map((input) => outputPathFor(dir, input, options.module));
  if (!outputsAreSafe(options, outputs)) return 1;
  try {
    fs.mkdirSync(dir, { recursive: true });
  } catch (error) {
    // Node says the path exists; the native program, that it is no directory.
    const reason = error.code === 'EEXIST' ? 'Not a directory (os error 20)' : osErrorText(error);
    report(`Failed to create directory ${dir}: ${reason}`);
    return 1;
  }
  if (options.jobs > 1 && options.inputs.length > 1 && addressSpaceUnlimited() && addonLoads()) {
    return require('./directory_workers.js').convertInWorkers(options, outputs);
  }
  let status = 0;
  options.inputs.forEach((input, index) => {
    const failure = convertToFile(input, outputs[index], options);
    if (failure !== null) {
      report(failure);
      status = 1;
    }
  });
  return status;
}

// Whether the process may map as much memory as it likes. A worker that
// cannot reserve its memory ends the whole process, so under a limit the
// files are converted one at a time, where running out is an error.
function addressSpaceUnlimited() {
  let limits;
  try {
    limits = fs.readFileSync('/proc/self/limits', 'utf8');
  } catch {
    return process.platform !== 'linux';
  }
  return /^Max address space\s+unlimited\s/m.test(limits);
}

// Whether the add-on can be loaded; when it cannot, the conversion one file
// after another reports that as it always has.
function addonLoads() {
  try {
    addon();
    return true;
  } catch {
    return false;
  }
}

// Converts `input` into the file `output`; the line to report when that
// fails, or null.
function convertToFile(input, output, options) {
  let text;
  try {
    text = convertFile(input, options);
  } catch (error) {
    if (error.code === 'TESSALINE_ADDON_MISSING') throw error;
    return error.message;
  }
  try {
    replaceFile(output, text);
  } catch (error) {
    return `Failed to write file ${output}: ${osErrorText(error)}`;
  }
  return null;
}

// Writes one of the fixed texts (help, version) to standard output.
function writeStdout(text) {
  try {
    writeAll(1, Buffer.from(text));
    return 0;
  } catch (error) {
    report(`Failed to write standard output: ${osErrorText(error)}`);
    return 1;
  }
}

// Runs the command line `args` (without node and the script) and returns
// the exit status, or a promise of it when files are converted in workers.
function run(args) {
  if (args.length === 1 && args[0] === 'build') {
    return require('./build_from_source.js').buildFromSource();
  }
  const options = parseCommandLine(args);
  if (options instanceof UsageError) {
    report(options.message);
    try {
      writeAll(2, Buffer.from("Try 'tessaline --help' for more information.\n"));
    } catch {
      // As in report().
    }
    return 1;
  }
  if (options.help) return writeStdout(USAGE_TEXT);
  if (options.version) return writeStdout(`tessaline ${version}\n`);
  try {
    return options.outputDir !== null ? convertToDirectory(options) : convertToStdout(options);
  } catch (error) {
    if (error.code !== 'TESSALINE_ADDON_MISSING') throw error;
    report(error.message.replace(/^tessaline: /, ''));
    return 1;
  }
}

module.exports = { run, moduleTextOf, convertToFile, report };
