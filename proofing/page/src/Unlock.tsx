import { useState } from 'preact/hooks';

import type { ApiError } from './api';
import { isCompleteCode, kCodeLength, normalizeCode, waitMinutes } from './code';
import { type Language, text } from './texts';

interface Props {
  language: Language;
  projectName: string;
  notice?: string;
  // Sends the code and the visitor's name; a rejection is an ApiError.
  unlock(code: string, name: string): Promise<void>;
}

// The longest name the service takes, in bytes of UTF-8.
const kLongestName = 80;

// The unlock form: the visitor's name (each person picks on their own list)
// and the access code in one text field, so pasting, password managers and
// one-time-code autofill work; Enter submits.
export function Unlock({ language, projectName, notice, unlock }: Props) {
  const [code, setCode] = useState('');
  const [name, setName] = useState('');
  const [message, setMessage] = useState(notice ?? '');
  const [busy, setBusy] = useState(false);
  const t = (key: Parameters<typeof text>[1], values?: Record<string, number>) => text(language, key, values);

  async function submit(event: Event) {
    event.preventDefault();
    if (busy) return;
    const person = name.trim();
    if (!person) return setMessage(t('unlock.nameMissing'));
    if (new TextEncoder().encode(person).length > kLongestName) return setMessage(t('unlock.nameInvalid'));
    if (!isCompleteCode(code)) return setMessage(t('unlock.incomplete'));
    setBusy(true);
    setMessage('');
    try {
      await unlock(normalizeCode(code), person);
    } catch (error) {
      const failure = error as ApiError;
      if (failure.status === 401) setMessage(t('unlock.wrong'));
      else if (failure.status === 400) setMessage(t('unlock.nameInvalid'));
      else if (failure.status === 429) {
        const minutes = waitMinutes(failure.retryAfterSeconds);
        setMessage(t('unlock.wait', { count: minutes, minutes }));
      }
      else setMessage(failure.offline ? t('error.network') : t('error.failed'));
      setBusy(false);
    }
  }

  return (
    <main class="unlock">
      <form class="unlock-card" onSubmit={submit} noValidate>
        <h1>{projectName}</h1>
        <p>{t('unlock.intro')}</p>
        <label for="visitor-name">{t('unlock.name')}</label>
        <input
          id="visitor-name"
          name="name"
          type="text"
          autoComplete="name"
          maxLength={kLongestName}
          aria-describedby="access-code-message"
          value={name}
          onInput={(event) => setName((event.target as HTMLInputElement).value)}
          autoFocus
        />
        <label for="access-code">{t('unlock.label')}</label>
        <input
          id="access-code"
          name="code"
          type="text"
          inputMode="text"
          autoComplete="one-time-code"
          autoCapitalize="characters"
          autoCorrect="off"
          spellcheck={false}
          maxLength={kCodeLength + 8}
          aria-describedby="access-code-hint access-code-message"
          aria-invalid={message ? true : undefined}
          value={code}
          onInput={(event) => setCode((event.target as HTMLInputElement).value)}
        />
        <p id="access-code-hint" class="hint">{t('unlock.hint')}</p>
        <p id="access-code-message" class="form-message" role="alert">
          {message}
        </p>
        <button type="submit" class="primary" disabled={busy}>
          {busy ? t('unlock.checking') : t('unlock.submit')}
        </button>
      </form>
    </main>
  );
}
