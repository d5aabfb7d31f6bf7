import '@fontsource/plus-jakarta-sans/latin-400.css';
import '@fontsource/plus-jakarta-sans/latin-700.css';
import './styles.css';

import { render } from 'preact';

import { App } from './App';
import { Missing } from './Missing';
import { parseRoute } from './route';

const route = parseRoute(location.pathname);
const root = document.getElementById('app')!;
document.documentElement.lang = route?.language === 'zh' ? 'zh-Hans' : 'en';
render(route ? <App route={route} /> : <Missing language="en" />, root);
