// The photo on screen, large, or what stands in for it.
import { FolderOpen, Image as ImageIcon, Loader2 } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useCullingStore } from '../../stores/culling';
import { useUiStore } from '../../stores/ui';
import { previewSource } from './logic/imageSource';

function Placeholder({ icon, children }: { icon: ReactNode; children: ReactNode }) {
  return (
    <div data-testid="viewer-placeholder" className="flex h-full flex-col items-center justify-center gap-3 text-ink-muted">
      {icon}
      <div className="text-sm">{children}</div>
    </div>
  );
}

export function Viewer() {
  const { t } = useTranslation();
  const folderId = useCullingStore((state) => state.activeFolderId);
  const scanning = useCullingStore((state) => state.isScanning);
  const asset = useCullingStore((state) => state.currentAsset);
  const openDetailView = useUiStore((state) => state.openDetailView);
  const source = previewSource(asset);
  // The failure belongs to one source: another photo or new files try again.
  const [failedSource, setFailedSource] = useState<string | null>(null);

  if (folderId === null) return <Placeholder icon={<FolderOpen size={40} />}>{t('workspace.empty')}</Placeholder>;
  if (!asset && scanning)
    return <Placeholder icon={<Loader2 size={40} className="animate-spin" />}>{t('workspace.scanning')}</Placeholder>;
  if (!asset) return <Placeholder icon={<ImageIcon size={40} />}>{t('workspace.noPhotos')}</Placeholder>;
  if (source && source !== failedSource)
    return (
      <div className="flex h-full items-center justify-center">
        <img
          data-testid="viewer-image"
          data-asset-id={asset.id}
          src={source}
          alt={asset.fileName}
          draggable={false}
          decoding="sync"
          onError={() => setFailedSource(source)}
          onDoubleClick={openDetailView}
          className="max-h-full max-w-full cursor-zoom-in select-none object-contain"
        />
      </div>
    );
  if (asset.mediaType === 'raw')
    return (
      <Placeholder icon={<Loader2 size={40} className="animate-spin" />}>
        <div className="text-center">
          <div className="text-ink">{asset.fileName}</div>
          <div>{t('workspace.rawExtracting')}</div>
        </div>
      </Placeholder>
    );
  return <Placeholder icon={<ImageIcon size={40} />}>{asset.fileName}</Placeholder>;
}
