// The proofing service: its address and the photographer's sign-in. The
// shell checks and keeps both; a failed sign-in shows its reason here and
// stores nothing.
import { LogIn, LogOut } from 'lucide-react';
import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { services } from '../../bridge';
import { followProofingAccount, useProofingAccount } from '../proofing/api/shellAccount';
import { Block, BUTTON_CLASS, Field } from './Field';

const INPUT_CLASS = 'h-8 w-64 rounded-md border border-line bg-panel px-2 text-sm text-ink disabled:opacity-50';

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function BaseUrlField({ baseUrl }: { baseUrl: string }) {
  const { t } = useTranslation();
  const [text, setText] = useState(baseUrl);
  const [note, setNote] = useState<{ ok: boolean; text: string } | null>(null);
  useEffect(() => setText(baseUrl), [baseUrl]);
  const save = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await services().proofing.setBaseUrl(text);
      setNote({ ok: true, text: t('preferences.proofing.saved') });
    } catch (error) {
      setNote({ ok: false, text: messageOf(error) });
    }
  };
  return (
    <form onSubmit={(event) => void save(event)}>
      <Field label={t('preferences.proofing.baseUrl')} description={t('preferences.proofing.baseUrlDesc')} htmlFor="proofing-base-url">
        <div className="flex items-center gap-2">
          <input
            id="proofing-base-url"
            className={INPUT_CLASS}
            value={text}
            spellCheck={false}
            onChange={(event) => {
              setText(event.target.value);
              setNote(null);
            }}
          />
          <button type="submit" className={BUTTON_CLASS}>
            {t('preferences.proofing.save')}
          </button>
        </div>
      </Field>
      {note && (
        <p role={note.ok ? 'status' : 'alert'} className={`text-xs ${note.ok ? 'text-keep' : 'text-reject'}`}>
          {note.text}
        </p>
      )}
    </form>
  );
}

function SignInForm({ baseUrl, onDone }: { baseUrl: string; onDone(): void }) {
  const { t } = useTranslation();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      await services().proofing.signIn(email.trim(), password);
      onDone();
    } catch (failure) {
      const status = (failure as { status?: unknown }).status;
      setError(
        status === 0
          ? t('proofing.client.connectionFailed', { base: baseUrl, detail: messageOf(failure) })
          : messageOf(failure),
      );
      setBusy(false);
    }
  };
  return (
    <form aria-label={t('preferences.proofing.signInSubmit')} className="space-y-2 py-2" onSubmit={(event) => void submit(event)}>
      <label className="flex items-center justify-between gap-4 text-sm text-ink">
        {t('preferences.proofing.email')}
        <input
          className={INPUT_CLASS}
          type="email"
          autoComplete="username"
          required
          value={email}
          disabled={busy}
          onChange={(event) => setEmail(event.target.value)}
        />
      </label>
      <label className="flex items-center justify-between gap-4 text-sm text-ink">
        {t('preferences.proofing.password')}
        <input
          className={INPUT_CLASS}
          type="password"
          autoComplete="current-password"
          required
          value={password}
          disabled={busy}
          onChange={(event) => setPassword(event.target.value)}
        />
      </label>
      {error && (
        <p role="alert" className="text-xs text-reject">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={onDone}>
          {t('common.cancel')}
        </button>
        <button type="submit" className={BUTTON_CLASS} disabled={busy}>
          {busy ? t('preferences.proofing.signingIn') : t('preferences.proofing.signInSubmit')}
        </button>
      </div>
    </form>
  );
}

export function ProofingSection() {
  const { t } = useTranslation();
  const account = useProofingAccount((state) => state.account);
  const unavailable = useProofingAccount((state) => state.error);
  const [signingIn, setSigningIn] = useState(false);
  const [busy, setBusy] = useState(false);
  useEffect(() => followProofingAccount(services().proofing), []);

  if (!account)
    return (
      <Block title={t('preferences.proofing')}>
        <p className="py-3 text-sm text-ink-muted">{unavailable ? t('preferences.proofing.unavailable') : '…'}</p>
      </Block>
    );

  const signOut = async () => {
    setBusy(true);
    try {
      await services().proofing.signOut();
    } finally {
      setBusy(false);
    }
  };

  return (
    <Block title={t('preferences.proofing')}>
      <BaseUrlField baseUrl={account.baseUrl} />
      <Field
        label={t('preferences.proofing.account')}
        description={
          account.email ? t('preferences.proofing.signedInAs', { email: account.email }) : t('preferences.proofing.signedOut')
        }
      >
        {account.email ? (
          <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={() => void signOut()}>
            <LogOut className="h-4 w-4" aria-hidden />
            {t('preferences.proofing.signOut')}
          </button>
        ) : (
          !signingIn && (
            <button type="button" className={BUTTON_CLASS} onClick={() => setSigningIn(true)}>
              <LogIn className="h-4 w-4" aria-hidden />
              {t('preferences.proofing.signIn')}
            </button>
          )
        )}
      </Field>
      {!account.email && signingIn && <SignInForm baseUrl={account.baseUrl} onDone={() => setSigningIn(false)} />}
      {!account.keyring && <p className="text-xs text-ink-muted">{t('preferences.proofing.noKeyring')}</p>}
    </Block>
  );
}
