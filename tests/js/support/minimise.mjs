// Shrinks a document on which the two converters differ to a smaller one on
// which they still differ: whole lines first, then single characters, as
// long as any removal keeps the difference. The result is usually a few
// characters long and points straight at the construct at fault (though
// not always at the same fault as the original, when it held several).
export function minimise(document, differs) {
  let current = document;
  const shrinkBy = (split, join) => {
    let pieces = split(current);
    for (let i = 0; i < pieces.length; ) {
      const candidate = join([...pieces.slice(0, i), ...pieces.slice(i + 1)]);
      if (differs(candidate)) {
        current = candidate;
        pieces = split(current);
      } else {
        i++;
      }
    }
  };
  for (let round = 0; round < 4; round++) {
    const before = current;
    shrinkBy((text) => text.split(/(?<=\n)/), (pieces) => pieces.join(''));
    shrinkBy((text) => [...text], (pieces) => pieces.join(''));
    if (current === before) break;
  }
  return current;
}
