// Registering the Node.js hooks by hand, with the plain dialect.
import { register } from 'node:module';
import type { TessalineHooksData } from 'tessaline/hooks';
import 'tessaline/register';

const data: TessalineHooksData = { extensions: false };
register('tessaline/hooks', import.meta.url, { data });

// @ts-expect-error extensions is a boolean
const wrong: TessalineHooksData = { extensions: 'no' };
console.log(wrong);
