// Registers the hooks with an explicit dialect taken from the environment:
// node --import ./register-by-hand.mjs app.mjs
import { register } from 'node:module';

const data = JSON.parse(process.env.TESSALINE_HOOKS_DATA ?? '{}');
register('tessaline/hooks', import.meta.url, { data });
