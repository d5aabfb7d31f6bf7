// The sections of the preferences dialog and the one that is selected
// (kept while the page lives, "appearance" at first).
import { Cloud, HardDrive, Keyboard, Palette, SlidersHorizontal, type LucideIcon } from 'lucide-react';
import { create } from 'zustand';
import type { StringKey } from '../../i18n/setup';

export type SectionId = 'appearance' | 'shortcuts' | 'culling' | 'storage' | 'proofing';

export interface Section {
  id: SectionId;
  label: StringKey;
  icon: LucideIcon;
}

export const SECTIONS: readonly Section[] = [
  { id: 'appearance', label: 'preferences.appearance', icon: Palette },
  { id: 'shortcuts', label: 'preferences.shortcuts', icon: Keyboard },
  { id: 'culling', label: 'preferences.cullingBehavior', icon: SlidersHorizontal },
  { id: 'storage', label: 'preferences.storage', icon: HardDrive },
  { id: 'proofing', label: 'preferences.proofing', icon: Cloud },
];

export const usePreferencesSection = create<{ section: SectionId; select(section: SectionId): void }>()((set) => ({
  section: 'appearance',
  select: (section) => set({ section }),
}));
