// The HTML that a correct conversion gives for project/doc.md in each dialect.
const escapes = '<p>Escapes: ` ${ ${x} \\ done</p>\n';

export const projectDocHtml = {
  extended:
    '<h1 id="top" class="intro">Notes</h1>\n' +
    '<p>Text with <del>old</del> and <code>code</code>.</p>\n' +
    escapes,
  plain:
    '<h1>Notes {#top .intro}</h1>\n' +
    '<p>Text with ~~old~~ and <code>code</code>.</p>\n' +
    escapes,
};
