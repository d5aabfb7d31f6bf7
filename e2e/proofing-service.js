// The proofing service and the desktop keyring for end-to-end tests: a real
// loupewise-proofing on a free loopback port with a temporary data folder,
// and a Secret Service (gnome-keyring, unlocked) on a D-Bus session bus of
// the test's own.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { exited, freePort, sleep, tempFolder } from './harness.js';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

export const proofingBinary =
  process.env.LOUPEWISE_PROOFING_BIN ?? join(repoRoot, 'build/debug/proofing/loupewise-proofing');

/** A D-Bus address nothing listens on: the app then finds no keyring. */
export const NO_BUS = 'unix:path=/nonexistent/loupewise-e2e-bus';

async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  await exited(child, 10_000).catch(() => child.kill('SIGKILL'));
}

/**
 * Starts `serve` with a user `email` / `password` added through the command
 * line. Resolves with { baseUrl, dataDir, stop() }.
 */
export async function startProofingService({ email, password }) {
  if (!existsSync(proofingBinary))
    throw new Error(`The proofing service is not built: ${proofingBinary} is missing (run scripts/build).`);
  const data = tempFolder('loupewise-e2e-proofing-');
  execFileSync(proofingBinary, ['add-user', '--data-dir', data.path, email], { input: `${password}\n` });
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  const child = spawn(proofingBinary, ['serve', '--data-dir', data.path, '--listen', `127.0.0.1:${port}`], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const deadline = Date.now() + 20_000;
  for (;;) {
    const answered = await fetch(`${baseUrl}/api/desktop/projects`).then(
      (response) => response.status,
      () => 0,
    );
    if (answered === 401) break;
    if (child.exitCode !== null || Date.now() > deadline) {
      await stopChild(child);
      throw new Error(`The proofing service did not come up: ${stderr.slice(-2000)}`);
    }
    await sleep(100);
  }
  return {
    baseUrl,
    dataDir: data.path,
    stop: async () => {
      await stopChild(child);
      data.remove();
    },
  };
}

/**
 * A session bus of its own with gnome-keyring's Secret Service, its login
 * keyring made and unlocked with a fixed password in a temporary home.
 * Resolves with { address, stop() }.
 */
export async function startKeyringSession() {
  const home = tempFolder('loupewise-e2e-keyring-');
  const script =
    'printf "loupewise\\n" | gnome-keyring-daemon --unlock --components=secrets --daemonize --replace >/dev/null 2>&1 && ' +
    'echo "$DBUS_SESSION_BUS_ADDRESS" && exec sleep 3600';
  const child = spawn('dbus-run-session', ['--', 'sh', '-c', script], {
    env: { ...process.env, HOME: home.path, XDG_DATA_HOME: join(home.path, 'data'), XDG_RUNTIME_DIR: home.path },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  const address = await new Promise((done, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error('The keyring session did not start')), 20_000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      clearTimeout(timer);
      done(text.trim());
    });
    child.once('exit', (code) => fail(new Error(`The keyring session ended (${code})`)));
  });
  return {
    address,
    stop: async () => {
      // The whole group: the bus, the shell and the keyring daemon.
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        /* already gone */
      }
      await exited(child, 10_000).catch(() => {});
      home.remove();
    },
  };
}

/** Waits until the shell's account names `baseUrl` (the page stays loaded: it has no policy to change). */
export async function waitForServiceAccount(app, baseUrl) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const named = await app.page
      .evaluate(() => window.loupewise.services.proofing.account().then((account) => account.baseUrl))
      .catch(() => null);
    if (named === baseUrl) return;
    assert.ok(Date.now() < deadline, 'the shell never took the new base URL');
    await sleep(200);
  }
}
