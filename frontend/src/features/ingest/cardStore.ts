// The cards mounted now, with what each holds once it has been looked at.
// Not persisted.
import { create } from 'zustand';
import type { MountedCard } from '../../bridge';

export interface FoundCard extends MountedCard {
  /** Photos and their bytes on the card; absent until counted. */
  photos?: number;
  bytes?: number;
}

export interface CardState {
  cards: FoundCard[];
  setCards(cards: FoundCard[]): void;
  /** Merges `fields` into the card at `path`; an unknown path changes nothing. */
  updateCard(path: string, fields: Partial<FoundCard>): void;
}

export const useCardStore = create<CardState>()((set) => ({
  cards: [],
  setCards: (cards) => set({ cards }),
  updateCard: (path, fields) =>
    set((state) => ({ cards: state.cards.map((card) => (card.path === path ? { ...card, ...fields } : card)) })),
}));
