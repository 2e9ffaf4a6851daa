'use strict';
// Reading standard input to its end into one buffer.
const fs = require('node:fs');

const pause = new Int32Array(new SharedArrayBuffer(4));

function readAll(fd) {
  const chunks = [];
  let total = 0;
  for (;;) {
    const chunk = Buffer.allocUnsafe(total < 65536 ? 65536 : Math.min(total, 1 << 26));
    let count;
    try {
      count = fs.readSync(fd, chunk, 0, chunk.length, null);
    } catch (error) {
      // A non-blocking descriptor with nothing to read yet.
      if (error.code !== 'EAGAIN') throw error;
      Atomics.wait(pause, 0, 0, 1);
      continue;
    }
    if (count === 0) break;
    chunks.push(count === chunk.length ? chunk : chunk.subarray(0, count));
    total += count;
  }
  return chunks.length === 1 ? chunks[0] : Buffer.concat(chunks, total);
}

module.exports = { readAll };
