// The RAW/JPEG pairing workflow, filling the workspace: a three-step wizard
// that picks a RAW and a JPEG folder, pairs their files by name and copies
// the found counterparts into an output folder.
import { useRef } from 'react';
import { usePairingStore } from '../../stores/pairing';
import { CopySummary } from './CopySummary';
import { FolderZones } from './FolderZones';
import { MatchResults } from './MatchResults';
import { PairingFooter } from './PairingFooter';
import { PairingHeader } from './PairingHeader';
import { StepIndicator } from './StepIndicator';
import { useFolderDrop, useKeptPairingState, usePairingDeps } from './usePairing';
import { chooseFolder, copyMatched, openOutputFolder, startMatching } from './workflow';

export function PairingView() {
  const deps = usePairingDeps();
  const rawRef = useRef<HTMLButtonElement>(null);
  const jpegRef = useRef<HTMLButtonElement>(null);
  useKeptPairingState();
  useFolderDrop(deps, rawRef, jpegRef);
  const step = usePairingStore((state) => state.step);
  const scanResult = usePairingStore((state) => state.scanResult);
  const copyResult = usePairingStore((state) => state.copyResult);
  return (
    <div data-testid="pairing-view" className="flex h-full min-h-0 flex-col gap-6 overflow-auto p-8">
      <PairingHeader />
      <StepIndicator step={step} />
      <section className="flex min-h-0 flex-1 flex-col">
        {step === 0 && (
          <FolderZones rawRef={rawRef} jpegRef={jpegRef} onPick={(zone) => void chooseFolder(deps, zone)} />
        )}
        {step === 1 && scanResult && <MatchResults result={scanResult} />}
        {step === 2 && copyResult && (
          <CopySummary result={copyResult} onOpenFolder={(path) => void openOutputFolder(deps, path)} />
        )}
      </section>
      <PairingFooter onStartMatching={() => void startMatching(deps)} onCopy={() => void copyMatched(deps)} />
    </div>
  );
}
