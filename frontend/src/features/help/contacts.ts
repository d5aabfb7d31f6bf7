// The contact channels of the help view. Their titles and descriptions are
// string keys, shown in the language in force; their links are
// configuration values.
import { Globe, Mail, MessageCircle, type LucideIcon } from 'lucide-react';
import { CONTACT_LINKS } from '../../config/app';
import type { StringKey } from '../../i18n/setup';

export interface ContactCard {
  id: string;
  title: StringKey;
  description: StringKey;
  url: string;
  Icon: LucideIcon;
}

export const CONTACT_CARDS: ContactCard[] = [
  {
    id: 'suggestions',
    title: 'help.card.suggestions',
    description: 'help.card.suggestionsDesc',
    url: CONTACT_LINKS.suggestions,
    Icon: Mail,
  },
  {
    id: 'website',
    title: 'help.card.website',
    description: 'help.card.websiteDesc',
    url: CONTACT_LINKS.website,
    Icon: Globe,
  },
  {
    id: 'chat-group',
    title: 'help.card.chatGroup',
    description: 'help.card.chatGroupDesc',
    url: CONTACT_LINKS.chatGroup,
    Icon: MessageCircle,
  },
];
