// A button that runs "Import Folder" (picker, scan, open): a spinner in
// place of the icon while the import runs, the focus given up on click so
// that the culling keys keep working.
import { Loader2, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { useImportFolder } from './useImportFolder';

export interface ImportButtonProps {
  icon: LucideIcon;
  className: string;
  children: ReactNode;
  testId?: string;
}

export function ImportButton({ icon: Icon, className, children, testId }: ImportButtonProps) {
  const { importFolder, importing } = useImportFolder();
  return (
    <button
      type="button"
      data-testid={testId}
      disabled={importing}
      onClick={(event) => {
        event.currentTarget.blur();
        void importFolder();
      }}
      className={className}
    >
      {importing ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Icon className="h-4 w-4" aria-hidden />}
      {children}
    </button>
  );
}
