// The platform whose key conventions the interface shows, read once from the shell.
import { useEffect, useState } from 'react';
import { services } from '../../bridge';
import { keyPlatformOf, type KeyPlatform } from './shortcuts/format';

// Only a real answer is kept; after a failure the next view asks again.
let known: KeyPlatform | null = null;

/** The key platform; macOS until the shell answers, and when it cannot. */
export function useKeyPlatform(): KeyPlatform {
  const [platform, setPlatform] = useState<KeyPlatform>(known ?? 'macos');
  useEffect(() => {
    if (known) return;
    let live = true;
    services()
      .os.platform()
      .then(
        (name) => {
          known = keyPlatformOf(name);
          if (live) setPlatform(known);
        },
        (error) => console.error('Cannot read the platform; showing macOS keys:', error),
      );
    return () => {
      live = false;
    };
  }, []);
  return platform;
}
