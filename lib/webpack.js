'use strict';
// webpack 5 loader: a Markdown file becomes a module whose default export is
// its HTML, with `frontmatter` and `headings` beside it.
//
//   module.exports = { module: { rules: [{ test: /\.md$/, use: 'tessaline/webpack' }] } };
//   // with options: use: { loader: 'tessaline/webpack', options: { headingIds: true } }
//
// It converts what webpack (or the loader before it) hands over, as bytes,
// so that a file that is not UTF-8 is an error rather than replacement
// characters.
const { conversionOptions, markdownModule } = require('./markdown_module.js');

module.exports = function tessalineLoader(source) {
  const callback = this.async();
  let conversion;
  try {
    conversion = conversionOptions(this.getOptions());
  } catch (error) {
    callback(error);
    return;
  }
  markdownModule(source, this.resourcePath, conversion).then(
    (code) => callback(null, code),
    (error) =>
      callback(error.loc ? error : new Error(`Failed to read file ${this.resourcePath}: ${error.message}`, { cause: error })),
  );
};

module.exports.raw = true;
