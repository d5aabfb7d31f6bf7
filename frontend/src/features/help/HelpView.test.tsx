import { fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setServices } from '../../bridge';
import { unavailableServices } from '../../bridge/services-unavailable';
import { CONTACT_LINKS } from '../../config/app';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { renderWithProviders } from '../../testing/render';
import { HelpView } from './HelpView';
import { swipeStep, turnDeck } from './swipe';

let services: FakeServices;
beforeEach(() => {
  services = fakeServices();
  setServices(services);
});
afterEach(() => setServices(unavailableServices));

describe('turning the stacked deck', () => {
  it.each([
    ['a short slow drag', 30, 0.1, 0],
    ['a drag of exactly 50px', -50, 0, 0],
    ['a drag past 50px to the left', -51, 0, 1],
    ['a drag past 50px to the right', 80, 0.2, -1],
    ['a short fast flick to the left', -20, -0.9, 1],
    ['a short fast flick to the right', 10, 0.9, -1],
  ])('%s turns it by %i', (_, dx, speed, step) => {
    expect(swipeStep(dx, speed)).toBe(step);
  });

  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [1, 0, 3, 1],
  ])('from card %i by %i of %i lands on %i', (index, step, count, expected) => {
    expect(turnDeck(index, step, count)).toBe(expected);
  });
});

describe('the help view', () => {
  const stackTop = () =>
    screen.getAllByTestId('stack-card').find((card) => card.dataset.depth === '0')!.textContent ?? '';

  it('shows the contact page and opens a card with its configured link', () => {
    renderWithProviders(<HelpView />);
    expect(screen.getByRole('heading', { name: 'Contact Us' })).toBeTruthy();
    expect(screen.getByText('Select a card below to open a contact channel.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Website/ }));
    expect(services.opener.openUrl).toHaveBeenCalledWith(CONTACT_LINKS.website);
  });

  it.each([
    ['en', ['Feature Suggestions', 'Website', 'QQ Group'], 'Visit the Loupewise website for the latest news'],
    ['zh', ['功能建议', '官网', 'QQ群'], '访问 Loupewise 官方网站，了解最新动态'],
  ] as const)('writes the cards in the language in force (%s)', (language, titles, website) => {
    renderWithProviders(<HelpView />, language);
    const cards = screen.getByTestId('deck-list').querySelectorAll('button');
    expect([...cards].map((card) => card.querySelector('.font-bold')!.textContent)).toEqual(titles);
    expect(cards[1]!.textContent).toContain(website);
  });

  it('lays the cards out as a list, a grid or a stack', () => {
    renderWithProviders(<HelpView />);
    expect(screen.getByTestId('deck-list')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Grid' }));
    expect(screen.getByTestId('deck-grid')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Stack' }));
    expect(screen.getAllByTestId('stack-card')).toHaveLength(3);
    expect(stackTop()).toContain('Feature Suggestions');
    expect(stackTop()).toContain('Drag to navigate');
  });

  it('speaks of swiping on a touch screen only', () => {
    const original = window.matchMedia;
    window.matchMedia = ((query: string) => ({ matches: query === '(pointer: coarse)' })) as unknown as typeof window.matchMedia;
    try {
      renderWithProviders(<HelpView />);
      fireEvent.click(screen.getByRole('button', { name: 'Stack' }));
      expect(stackTop()).toContain('Swipe to navigate');
    } finally {
      window.matchMedia = original;
    }
  });

  it('turns the stack with a drag, jumps with the dots, and opens the top card on a plain click', () => {
    renderWithProviders(<HelpView />);
    fireEvent.click(screen.getByRole('button', { name: 'Stack' }));
    const top = () => screen.getAllByTestId('stack-card').find((card) => card.dataset.depth === '0')!;
    fireEvent.pointerDown(top(), { clientX: 200, pointerId: 1 });
    fireEvent.pointerMove(top(), { clientX: 120, pointerId: 1 });
    fireEvent.pointerUp(top(), { clientX: 120, pointerId: 1 });
    expect(stackTop()).toContain('Website');
    expect(services.opener.openUrl).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'QQ Group' }));
    expect(stackTop()).toContain('QQ Group');

    fireEvent.pointerDown(top(), { clientX: 100, pointerId: 1 });
    fireEvent.pointerUp(top(), { clientX: 100, pointerId: 1 });
    expect(services.opener.openUrl).toHaveBeenCalledWith(CONTACT_LINKS.chatGroup);
  });
});
