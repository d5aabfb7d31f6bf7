// The contact channels of the help view. Their titles and descriptions are
// fixed Chinese texts; their links are configuration values.
import { Globe, Mail, MessageCircle, type LucideIcon } from 'lucide-react';
import { CONTACT_LINKS } from '../../config/app';

export interface ContactCard {
  id: string;
  title: string;
  description: string;
  url: string;
  Icon: LucideIcon;
}

export const CONTACT_CARDS: ContactCard[] = [
  {
    id: 'suggestions',
    title: '功能建议',
    description: '通过邮件告诉我们你希望增加的功能',
    url: CONTACT_LINKS.suggestions,
    Icon: Mail,
  },
  { id: 'website', title: '官网', description: '访问 Loupewise 官方网站，了解最新动态', url: CONTACT_LINKS.website, Icon: Globe },
  {
    id: 'chat-group',
    title: 'QQ群',
    description: '加入用户交流群，与其他摄影师交流',
    url: CONTACT_LINKS.chatGroup,
    Icon: MessageCircle,
  },
];
