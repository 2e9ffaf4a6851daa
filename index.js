'use strict';
// The package's CommonJS entry: the add-on's own exports object, whose one
// function is processMarkdown(filePath, extensions).
module.exports = require('./build/tessaline.node');
