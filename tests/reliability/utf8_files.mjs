// Prints those of the given files that are valid UTF-8, one a line: the
// command-line program refuses the others (a fuzz regression may be one),
// so the reliability runs leave them out and any failure left is real.
import { readFileSync } from 'node:fs';

const decoder = new TextDecoder('utf-8', { fatal: true });
for (const file of process.argv.slice(2)) {
  try {
    decoder.decode(readFileSync(file));
    console.log(file);
  } catch {
    // Not UTF-8: left out.
  }
}
