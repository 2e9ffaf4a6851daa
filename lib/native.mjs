// The add-on, loaded once through the package's CommonJS entry so that every
// integration uses the same native module instance.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

export const { processMarkdown } = require('../index.js');
