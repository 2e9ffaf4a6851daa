'use strict';
// Finds the native add-on: a build in the package's own build/ directory (a
// clone, or `npx tessaline build` in an installed package) first, then the
// prebuilt package for this platform. Every entry point loads it from here.
const fs = require('node:fs');
const path = require('node:path');

const packageRoot = path.join(__dirname, '..');
const localBuild = path.join(packageRoot, 'build', 'tessaline.node');
const BUILD_COMMAND = 'npx tessaline build';

// "glibc" or "musl" on Linux, from the C library Node.js itself runs on.
function cLibrary() {
  if (process.platform !== 'linux') return null;
  const header = process.report?.getReport?.().header;
  return header?.glibcVersionRuntime ? 'glibc' : 'musl';
}

// The prebuilt package's name for a platform, e.g. @tessaline/linux-x64-gnu.
function platformPackageName(platform, arch, libc) {
  const suffix = libc === null ? '' : libc === 'glibc' ? '-gnu' : `-${libc}`;
  return `@tessaline/${platform}-${arch}${suffix}`;
}

function missingAddonError(packageName, cause) {
  const libc = cLibrary();
  const platform = `${process.platform} ${process.arch}${libc ? ` (${libc})` : ''}`;
  const error = new Error(
    `tessaline: no native add-on for ${platform}: the package ${packageName} is not installed ` +
      `and ${localBuild} does not exist. Install the package that matches this platform, ` +
      `or build the add-on from source in your project with: ${BUILD_COMMAND}`,
    cause === undefined ? undefined : { cause },
  );
  error.code = 'TESSALINE_ADDON_MISSING';
  return error;
}

function loadAddon() {
  if (fs.existsSync(localBuild)) return require(localBuild);
  // Only glibc packages exist on Linux; the C library is looked up only
  // when one is missing, since the report that names it is slow to make.
  const guessed = platformPackageName(process.platform, process.arch,
    process.platform === 'linux' ? 'glibc' : null);
  let resolved;
  try {
    resolved = require.resolve(guessed);
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    throw missingAddonError(platformPackageName(process.platform, process.arch, cLibrary()));
  }
  return require(resolved);
}

module.exports = { loadAddon, localBuild, platformPackageName, BUILD_COMMAND };
