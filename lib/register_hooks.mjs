import * as nodeModule from 'node:module';

// module.register arrived in Node.js 20.6; older versions would otherwise
// fail later with a confusing "unknown file extension" error.
export function registerMarkdownHooks(data) {
  if (typeof nodeModule.register !== 'function') {
    throw new Error(
      `tessaline/register needs Node.js 20.6 or later (module.register); this is Node.js ${process.versions.node}`,
    );
  }
  nodeModule.register('./hooks.mjs', import.meta.url, { data });
}
