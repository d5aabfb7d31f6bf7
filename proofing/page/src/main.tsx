import '@fontsource/plus-jakarta-sans/latin-400.css';
import '@fontsource/plus-jakarta-sans/latin-700.css';
import './styles.css';

import { render } from 'preact';

import { App } from './App';
import { Missing } from './Missing';
import { parseRoute } from './route';

const route = parseRoute(location.pathname);
// A malformed address still speaks the language its path starts with.
const language = route?.language ?? (location.pathname.startsWith('/zh/') ? 'zh' : 'en');
document.documentElement.lang = language === 'zh' ? 'zh-Hans' : 'en';
render(route ? <App route={route} /> : <Missing language={language} />, document.getElementById('app')!);
