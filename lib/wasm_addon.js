'use strict';
// The add-on's functions over the WebAssembly build, for platforms without a
// native binary (and with TESSALINE_WASM=1): the string API comes from
// @tessaline/wasm as it is; processMarkdown and htmlOfFile read the file
// here with Node's fs and hand the bytes to the module, with the add-on's
// checks and error texts.
const fs = require('node:fs');
const { osErrorText } = require('./cli/os_error_text.js');

// The most bytes a source may have, as in the add-on.
const SOURCE_SIZE_LIMIT = 2147483647;
const CHUNK = 65536;

class ReadFailure extends Error {}

function tooLarge() {
  return new ReadFailure(`file too large (limit ${SOURCE_SIZE_LIMIT} bytes)`);
}

function readSome(fd, buffer, offset) {
  try {
    return fs.readSync(fd, buffer, offset, buffer.length - offset, null);
  } catch (error) {
    if (error.code === 'EINTR') return readSome(fd, buffer, offset);
    throw new ReadFailure(osErrorText(error));
  }
}

function allocate(size) {
  try {
    return Buffer.allocUnsafe(size);
  } catch (error) {
    if (error instanceof RangeError) throw new ReadFailure('out of memory');
    throw error;
  }
}

// The whole file behind `fd`. A regular file is read into a buffer of its
// size; anything else (a pipe, a device) grows its buffer as bytes come,
// stops at the size limit, and is checked as UTF-8 on the way, so that an
// endless stream of invalid bytes fails at once.
function readDescriptor(fd) {
  let info;
  try {
    info = fs.fstatSync(fd);
  } catch (error) {
    throw new ReadFailure(osErrorText(error));
  }
  if (info.isFile() && info.size > SOURCE_SIZE_LIMIT) throw tooLarge();
  const streaming = !info.isFile();
  const checker = streaming ? new TextDecoder('utf-8', { fatal: true }) : null;
  let buffer = allocate(info.isFile() && info.size > 0 ? info.size : CHUNK);
  let size = 0;
  for (;;) {
    if (size === buffer.length) {
      // Most often a regular file ends exactly here: look ahead before growing.
      const probe = allocate(CHUNK);
      const count = readSome(fd, probe, 0);
      if (count === 0) break;
      if (size + count > SOURCE_SIZE_LIMIT) throw tooLarge();
      const grown = allocate(Math.min(Math.max(size + count, size + (size >> 1)), SOURCE_SIZE_LIMIT));
      buffer.copy(grown, 0, 0, size);
      probe.copy(grown, size, 0, count);
      buffer = grown;
      if (checker !== null) check(checker, probe.subarray(0, count));
      size += count;
      continue;
    }
    const count = readSome(fd, buffer, size);
    if (count === 0) break;
    if (checker !== null) check(checker, buffer.subarray(size, size + count));
    size += count;
  }
  return buffer.subarray(0, size);
}

function check(decoder, bytes) {
  try {
    decoder.decode(bytes, { stream: true });
  } catch {
    throw new ReadFailure('stream did not contain valid UTF-8');
  }
}

function readSourceFile(filePath) {
  if (filePath.includes('\0')) throw new ReadFailure('file name contained an unexpected NUL byte');
  let fd;
  try {
    fd = fs.openSync(filePath, 'r');
  } catch (error) {
    throw new ReadFailure(osErrorText(error));
  }
  try {
    return readDescriptor(fd);
  } finally {
    fs.closeSync(fd);
  }
}

function createWasmAddon(wasm) {
  // The file conversions: HTML, or with `moduleText` processMarkdown's module.
  function convertFile(filePath, extensions, moduleText) {
    let result;
    try {
      result = wasm.convertFileBytes(readSourceFile(filePath), extensions, moduleText);
    } catch (error) {
      if (!(error instanceof ReadFailure)) throw error;
      result = { error: error.message };
    }
    if (result.error !== undefined) throw new Error(`Failed to read file ${filePath}: ${result.error}`);
    return result.text;
  }

  // The two arguments of the file functions, checked as the add-on checks
  // them: processMarkdown looks at the path before it counts the flag.
  function checkArguments(args, countFirst) {
    if (args.length < (countFirst ? 2 : 1)) throw new TypeError('not enough arguments');
    if (typeof args[0] !== 'string') throw new TypeError('failed to downcast any to string');
    if (args.length < 2) throw new TypeError('not enough arguments');
    if (typeof args[1] !== 'boolean') throw new TypeError('failed to downcast any to boolean');
  }

  function processMarkdown(...args) {
    checkArguments(args, false);
    return convertFile(args[0], args[1], true);
  }
  // The add-on's name for it, which stack traces show.
  Object.defineProperty(processMarkdown, 'name', { value: 'tessaline::process_markdown' });

  return {
    processMarkdown,
    htmlOfFile(...args) {
      checkArguments(args, true);
      return convertFile(args[0], args[1], false);
    },
    htmlOfText(...args) {
      checkArguments(args, true);
      return wasm.markdownToHtml(args[0], { extensions: args[1] });
    },
    markdownToHtml: wasm.markdownToHtml,
    renderMarkdown: wasm.renderMarkdown,
    markdownToHtmlAsync: wasm.markdownToHtmlAsync,
    renderMarkdownAsync: wasm.renderMarkdownAsync,
  };
}

module.exports = { createWasmAddon, readSourceFile, ReadFailure };
