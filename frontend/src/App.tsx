// The first page: the product name and the back end's data folder.
import { useEffect, useState } from 'react';
import { invoke } from './bridge';

type DataPath = { state: 'loading' } | { state: 'ready'; path: string } | { state: 'failed'; error: string };

export interface AppProps {
  /** Asks the back end for the data folder; replaceable in tests. */
  loadDataPath?: () => Promise<string>;
}

const defaultLoadDataPath = () => invoke<string>('get_app_data_path');

function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return JSON.stringify(error);
}

export function App({ loadDataPath = defaultLoadDataPath }: AppProps) {
  const [dataPath, setDataPath] = useState<DataPath>({ state: 'loading' });

  useEffect(() => {
    let current = true;
    loadDataPath().then(
      (path) => current && setDataPath({ state: 'ready', path }),
      (error: unknown) => current && setDataPath({ state: 'failed', error: errorText(error) }),
    );
    return () => {
      current = false;
    };
  }, [loadDataPath]);

  return (
    <main className="first-page">
      <h1>Loupewise</h1>
      <p className="data-path" data-testid="data-path" data-state={dataPath.state}>
        {dataPath.state === 'loading' && 'Loading…'}
        {dataPath.state === 'ready' && dataPath.path}
        {dataPath.state === 'failed' && dataPath.error}
      </p>
    </main>
  );
}
