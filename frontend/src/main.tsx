import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { bridgeClient, installDevelopmentHooks } from './bridge';
import { installCrashRequestHook } from './features/frame/CrashOnRequest';
import { App } from './features/frame/App';
import './styles/index.css';

installDevelopmentHooks(bridgeClient)
  .then((development) => development && installCrashRequestHook())
  .catch((error: unknown) => console.error(error));

const root = document.getElementById('root');
if (!root) throw new Error('The page has no #root element');
createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
