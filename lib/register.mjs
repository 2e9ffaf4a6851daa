// `node --import tessaline/register app.mjs`: Markdown imports yield their
// HTML in the extended dialect.
import { registerMarkdownHooks } from './register_hooks.mjs';

registerMarkdownHooks({ extensions: true });
