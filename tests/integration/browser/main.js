// The page's only script: the imported Markdown is already HTML.
import html from './features.md';

document.getElementById('content').innerHTML = html;
document.body.dataset.ready = 'yes';
