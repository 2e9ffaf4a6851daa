// More of the differential comparison, on demand:
//   npm run differential -- [--generator G] [--count N] [--seed S] [--first I]
//                           [--show K] [--minimise] [--addon PATH]
// compares documents I to I+N-1 of the series S of generator G (soup,
// containers, inline, or all: each of them in turn), prints the first K
// mismatches of each in full (with --minimise, each also shrunk to a small
// document that still differs) and a summary, and exits non-zero on any
// mismatch.
import { parseArgs } from 'node:util';

import {
  describeFailure,
  FAILURE_DIR,
  GENERATORS,
  minimal,
  runDifferential,
  shown,
} from './differential.mjs';
import { TessalineConverter } from './tessaline_html.mjs';

const { values } = parseArgs({
  options: {
    generator: { type: 'string', default: 'all' },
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

const generators = values.generator === 'all' ? Object.keys(GENERATORS) : [values.generator];
for (const generator of generators) {
  if (!GENERATORS[generator]) {
    console.error(`differential: no generator ${generator}; there are ${Object.keys(GENERATORS).join(', ')}, all`);
    process.exit(2);
  }
}

const converter = new TessalineConverter(values.addon);
let failed = 0;
for (const generator of generators) {
  const started = process.hrtime.bigint();
  const { compared, failures } = runDifferential({ generator, seed, count, first, converter });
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
  console.log(
    `${generator}, seed ${seed}, documents ${first} to ${first + count - 1}: ` +
      `${compared - failures.length} passed, ${failures.length} failed (${seconds.toFixed(1)} s)`,
  );
  failed += failures.length;
}
converter.close();
if (failed > 0) console.log(`failing documents are in ${FAILURE_DIR}`);
process.exit(failed > 0 ? 1 : 0);
