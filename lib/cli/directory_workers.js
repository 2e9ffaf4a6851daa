'use strict';
// `-o DIR -j N` in the JavaScript command line: the files are converted in
// the main thread and up to N - 1 worker threads, each with its own
// instance of the add-on, and
// each file's failure is reported once those of the files before it are,
// so that the messages and the outputs are those of one file at a time.
const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');

const fs = require('node:fs');

// Starting a worker costs about as much as converting this many bytes in
// it; a worker is started for each such share of the input, at most N - 1.
const BYTES_PER_WORKER = 4 * 1024 * 1024;

function inputBytes(inputs) {
  let total = 0;
  for (const input of inputs) {
    try {
      total += fs.statSync(input).size;
    } catch {
      // Reported when its turn comes.
    }
  }
  return total;
}

function convertInWorkers(options, outputs) {
  const { report, convertToFile } = require('./run.js');
  const count = options.inputs.length;
  const failures = new Array(count);
  const finished = new Array(count).fill(false);
  let next = 0;
  let reported = 0;
  let status = 0;
  return new Promise((resolve) => {
    const reportInOrder = () => {
      for (; reported < count && finished[reported]; reported++) {
        if (failures[reported] !== null) {
          report(failures[reported]);
          status = 1;
        }
      }
      if (reported === count) resolve(status);
    };
    const settle = (index, failure) => {
      failures[index] = failure;
      finished[index] = true;
      reportInOrder();
    };
    const start = () => {
      const worker = new Worker(__filename, { workerData: { options } });
      let current = -1;
      const give = () => {
        if (next >= count) {
          current = -1;
          worker.terminate();
          return;
        }
        current = next++;
        worker.postMessage({ index: current, input: options.inputs[current], output: outputs[current] });
      };
      worker.on('message', ({ index, failure }) => {
        settle(index, failure);
        give();
      });
      // A worker that dies (out of memory, say) fails the file it had; the
      // files it would have taken go to the others, or to a new worker.
      worker.on('error', (error) => {
        if (current < 0) return;
        const index = current;
        current = -1;
        settle(index, `Failed to read file ${options.inputs[index]}: ${error.message}`);
        if (next < count) start();
      });
      give();
    };
    // The main thread converts too, a file per turn of the event loop, so
    // that it works while the workers start and between their messages.
    const convertHere = () => {
      if (next >= count) return;
      const index = next++;
      settle(index, convertToFile(options.inputs[index], outputs[index], options));
      setImmediate(convertHere);
    };
    const workers = Math.min(options.jobs - 1, count - 1,
      Math.floor(inputBytes(options.inputs) / BYTES_PER_WORKER));
    for (let i = 0; i < workers; i++) start();
    setImmediate(convertHere);
  });
}

if (!isMainThread && workerData?.options) {
  const { convertToFile } = require('./run.js');
  parentPort.on('message', ({ index, input, output }) => {
    parentPort.postMessage({ index, failure: convertToFile(input, output, workerData.options) });
  });
}

module.exports = { convertInWorkers };
