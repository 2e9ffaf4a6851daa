// More of the differential comparison, on demand:
//   npm run differential -- [--count N] [--seed S] [--first I] [--show K] [--addon PATH]
// compares documents I to I+N-1 of the token-soup series S, prints the first
// K mismatches in full and a summary, and exits non-zero on any mismatch.
import { parseArgs } from 'node:util';

import { describeFailure, FAILURE_DIR, runDifferential } from './differential.mjs';

const { values } = parseArgs({
  options: {
    count: { type: 'string', default: '10000' },
    seed: { type: 'string', default: String(Date.now() % 1000000) },
    first: { type: 'string', default: '0' },
    show: { type: 'string', default: '5' },
    addon: { type: 'string' },
  },
});

const number = (name) => {
  const value = Number(values[name]);
  if (!Number.isInteger(value) || value < 0) {
    console.error(`differential: --${name} needs a whole number, not ${values[name]}`);
    process.exit(2);
  }
  return value;
};

const seed = number('seed');
const count = number('count');
const first = number('first');
const show = number('show');

const started = process.hrtime.bigint();
const { compared, failures } = runDifferential({ seed, count, first, addonPath: values.addon });
const seconds = Number(process.hrtime.bigint() - started) / 1e9;

for (const failure of failures.slice(0, show)) console.log(`${describeFailure(failure)}\n`);
console.log(
  `seed ${seed}, documents ${first} to ${first + count - 1}: ${compared - failures.length} passed, ` +
    `${failures.length} failed (${seconds.toFixed(1)} s)`,
);
if (failures.length > 0) console.log(`failing documents are in ${FAILURE_DIR}`);
process.exit(failures.length > 0 ? 1 : 0);
