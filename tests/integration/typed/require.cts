// CommonJS users get the same function through require().
import tessaline = require('tessaline');

const text: string = tessaline.processMarkdown('doc.md', false);
console.log(text);
