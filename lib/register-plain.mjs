// `node --import tessaline/register-plain app.mjs`: Markdown imports yield
// their HTML in plain CommonMark, without the extensions.
import { registerMarkdownHooks } from './register_hooks.mjs';

registerMarkdownHooks({ extensions: false });
