'use strict';
// Writing the command line's results: all of a buffer to standard output,
// and whole files that appear at their final path only once complete.
const fs = require('node:fs');
const path = require('node:path');
const { randomBytes } = require('node:crypto');

// A descriptor that the parent left non-blocking answers EAGAIN when full;
// waiting a moment and trying again is what a blocking write would do.
const pause = new Int32Array(new SharedArrayBuffer(4));

function writeAll(fd, buffer) {
  let offset = 0;
  while (offset < buffer.length) {
    try {
      offset += fs.writeSync(fd, buffer, offset, buffer.length - offset);
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
      Atomics.wait(pause, 0, 0, 1);
    }
  }
}

// Writes `buffer` to a new temporary file beside `target` and renames it
// over the target. On any failure the temporary file is removed, the target
// keeps its old content, and the error is thrown.
function replaceFile(target, buffer) {
  const temporary = path.join(path.dirname(target),
    `.${path.basename(target)}.${process.pid}.${randomBytes(4).toString('hex')}.tmp`);
  const fd = fs.openSync(temporary, fs.constants.O_WRONLY | fs.constants.O_CREAT | fs.constants.O_EXCL, 0o666);
  try {
    try {
      writeAll(fd, buffer);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(temporary, target);
  } catch (error) {
    fs.rmSync(temporary, { force: true });
    throw error;
  }
}

module.exports = { writeAll, replaceFile };
