// More of the differential comparison, on demand:
//   npm run differential -- [--count N] [--seed S] [--first I] [--show K]
//                           [--minimise] [--addon PATH]
// compares documents I to I+N-1 of the token-soup series S, prints the first
// K mismatches in full (with --minimise, each also shrunk to a small document
// that still differs) and a summary, and exits non-zero on any mismatch.
import { parseArgs } from 'node:util';

import { describeFailure, FAILURE_DIR, minimal, runDifferential, shown } from './differential.mjs';
import { TessalineConverter } from './tessaline_html.mjs';

const { values } = parseArgs({
  options: {
    count: { type: 'string', default: '10000' },
    seed: { type: 'string', default: String(Date.now() % 1000000) },
    first: { type: 'string', default: '0' },
    show: { type: 'string', default: '5' },
    addon: { type: 'string' },
    minimise: { type: 'boolean', default: false },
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

const converter = new TessalineConverter(values.addon);
const started = process.hrtime.bigint();
const { compared, failures } = runDifferential({ seed, count, first, converter });
const seconds = Number(process.hrtime.bigint() - started) / 1e9;

for (const failure of failures.slice(0, show)) {
  console.log(describeFailure(failure));
  if (values.minimise) {
    const small = minimal(failure.markdown, converter);
    console.log(`minimised: ${shown(small.markdown)}`);
    console.log(`  reference: ${shown(small.reference)}`);
    console.log(`  ours:      ${shown(small.ours)}`);
  }
  console.log('');
}
converter.close();
console.log(
  `seed ${seed}, documents ${first} to ${first + count - 1}: ${compared - failures.length} passed, ` +
    `${failures.length} failed (${seconds.toFixed(1)} s)`,
);
if (failures.length > 0) console.log(`failing documents are in ${FAILURE_DIR}`);
process.exit(failures.length > 0 ? 1 : 0);
