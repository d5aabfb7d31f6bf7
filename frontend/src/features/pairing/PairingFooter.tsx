// The footer line of the pairing wizard: the step's hint and its buttons.
import { Copy, LoaderCircle } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { usePairingStore } from '../../stores/pairing';

export interface PairingFooterProps {
  onStartMatching(): void;
  onCopy(): void;
}

function FooterButton({
  primary = false,
  disabled = false,
  onClick,
  children,
}: {
  primary?: boolean;
  disabled?: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className={`flex items-center gap-2 rounded-md px-4 py-2 text-sm font-medium transition-colors duration-standard disabled:cursor-not-allowed disabled:opacity-50 ${
        primary ? 'bg-brand text-brand-foreground hover:bg-brand-hover' : 'border border-line text-ink hover:border-line-hover'
      }`}
    >
      {children}
    </button>
  );
}

export function PairingFooter({ onStartMatching, onCopy }: PairingFooterProps) {
  const { t } = useTranslation();
  const { step, loading, rawDir, jpegDir, scanResult, startOver, backToResults } = usePairingStore();
  const hint = ['pairing.footer.selectDirs', 'pairing.footer.reviewCopy', 'pairing.copyComplete'][step]!;
  return (
    <footer className="flex items-center justify-between gap-4 border-t border-line pt-4">
      <span className="text-xs text-ink-secondary">{t(hint)}</span>
      <div className="flex gap-2">
        {step === 0 && (
          <FooterButton primary disabled={loading || !rawDir || !jpegDir} onClick={onStartMatching}>
            {loading && <LoaderCircle size={14} className="animate-spin" aria-hidden />}
            {t('pairing.scanAnalyze')}
          </FooterButton>
        )}
        {step === 1 && (
          <>
            <FooterButton disabled={loading} onClick={startOver}>
              {t('pairing.restart')}
            </FooterButton>
            {scanResult && scanResult.matchedCount > 0 && (
              <FooterButton primary disabled={loading} onClick={onCopy}>
                <Copy size={14} aria-hidden />
                {t('pairing.copyMatched')}
              </FooterButton>
            )}
          </>
        )}
        {step === 2 && (
          <>
            <FooterButton onClick={backToResults}>{t('common.back')}</FooterButton>
            <FooterButton primary onClick={startOver}>
              {t('pairing.restart')}
            </FooterButton>
          </>
        )}
      </div>
    </footer>
  );
}
