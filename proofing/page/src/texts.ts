// Every text the page shows, in English and Simplified Chinese. Values are
// plain text; "{{name}}" marks a value inserted by name. A key with a ".one"
// variant uses it when the value `count` is 1.

export type Language = 'en' | 'zh';

const en = {
  'page.title': 'Photo selection',
  'loading': 'Loading…',
  'missing.title': 'This gallery does not exist',
  'missing.body': 'Check the link your photographer sent you.',
  'unlock.intro': 'Enter the access code your photographer gave you to see the photos.',
  'unlock.name': 'Your name',
  'unlock.nameMissing': 'Enter your name: everyone who picks on this gallery has their own list.',
  'unlock.nameInvalid': 'Use a shorter name without invisible or control characters.',
  'gallery.person': 'Picking as {{name}}',
  'unlock.label': 'Access code',
  'unlock.hint': '6 letters or digits',
  'unlock.submit': 'Open the gallery',
  'unlock.checking': 'Checking…',
  'unlock.incomplete': 'The access code has 6 letters or digits.',
  'unlock.wrong': 'Wrong access code. Check it and try again.',
  'unlock.wait': 'Too many attempts. You can try again in {{minutes}} minutes.',
  'unlock.wait.one': 'Too many attempts. You can try again in 1 minute.',
  'unlock.ended': 'The access code has changed. Enter the new code from your photographer.',
  'error.network': 'The gallery cannot be reached. Check your connection and try again.',
  'error.failed': 'Something went wrong. Try again in a moment.',
  'error.retry': 'Try again',
  'gallery.empty': 'This gallery has no photos yet.',
  'gallery.noPicks': 'You have not picked any photos yet.',
  'gallery.hint': 'Click a photo to see it large; click the heart to pick it.',
  'gallery.hint.touch': 'Tap a photo to see it large; tap the heart to pick it.',
  'bar.count': '{{count}} of {{limit}} picked',
  'bar.pickedOnly': 'Picked only',
  'bar.send': 'Send my selection',
  'save.pending': 'Not saved yet',
  'save.saved': 'Saved',
  'limit.reached': 'You can pick at most {{limit}} photos. Unpick one to choose another.',
  'limit.reached.one': 'You can pick only 1 photo. Unpick it to choose another.',
  'pick.add': 'Pick {{name}}',
  'pick.remove': 'Unpick {{name}}',
  'pick.picked': 'Picked',
  'pick.pick': 'Pick',
  'unsure.label': 'Not sure',
  'unsure.add': 'Mark {{name}} as not sure',
  'unsure.remove': 'Take the not sure mark from {{name}}',
  'viewer.close': 'Close',
  'viewer.previous': 'Previous photo',
  'viewer.next': 'Next photo',
  'viewer.position': '{{index}} of {{total}}',
  'viewer.keys': '← → browse · P or Space pick · Esc close',
  'send.title': 'Send your selection?',
  'send.body': 'You picked {{count}} photos. Once sent, your photographer receives them and the picks can no longer be changed.',
  'send.body.one': 'You picked 1 photo. Once sent, your photographer receives it and the pick can no longer be changed.',
  'send.confirm': 'Send',
  'send.cancel': 'Keep picking',
  'send.saving': 'Saving your picks…',
  'send.sending': 'Sending…',
  'send.none': 'Pick at least one photo first.',
  'sent.title': 'Your selection was sent to your photographer',
  'sent.body': 'These are the {{count}} photos you picked.',
  'sent.body.one': 'This is the photo you picked.',
  'comment.label': 'Your comment',
  'comment.placeholder': 'A note for your photographer about this photo',
  'comment.count': '{{count}} / {{limit}} characters',
  'comment.save': 'Save comment',
  'comment.saving': 'Saving…',
  'comment.saved': 'Comment saved',
  'comment.tooLong': 'A comment holds at most {{limit}} characters.',
  'comment.invalid': 'This comment cannot be saved: remove invisible or control characters.',
};

export type TextKey = keyof typeof en;

const zh: Record<TextKey, string> = {
  'page.title': '照片选择',
  'loading': '正在加载…',
  'missing.title': '此相册不存在',
  'missing.body': '请检查摄影师发给您的链接。',
  'unlock.intro': '请输入摄影师提供的提取码以查看照片。',
  'unlock.name': '您的姓名',
  'unlock.nameMissing': '请输入您的姓名：每位在此相册中选片的人都有自己的选择列表。',
  'unlock.nameInvalid': '请使用较短且不含不可见字符或控制字符的姓名。',
  'gallery.person': '当前选片人：{{name}}',
  'unlock.label': '提取码',
  'unlock.hint': '6 位字母或数字',
  'unlock.submit': '打开相册',
  'unlock.checking': '正在验证…',
  'unlock.incomplete': '提取码为 6 位字母或数字。',
  'unlock.wrong': '提取码错误，请检查后重试。',
  'unlock.wait': '尝试次数过多，请 {{minutes}} 分钟后再试。',
  'unlock.wait.one': '尝试次数过多，请 1 分钟后再试。',
  'unlock.ended': '提取码已更改，请输入摄影师提供的新提取码。',
  'error.network': '无法连接相册，请检查网络后重试。',
  'error.failed': '出了点问题，请稍后再试。',
  'error.retry': '重试',
  'gallery.empty': '此相册还没有照片。',
  'gallery.noPicks': '您还没有选择照片。',
  'gallery.hint': '点击照片查看大图；点击爱心即可选择。',
  'gallery.hint.touch': '点按照片查看大图；点按爱心即可选择。',
  'bar.count': '已选 {{count}} / {{limit}} 张',
  'bar.pickedOnly': '只看已选',
  'bar.send': '提交我的选择',
  'save.pending': '尚未保存',
  'save.saved': '已保存',
  'limit.reached': '最多可选 {{limit}} 张照片。请先取消一张再选择其他照片。',
  'limit.reached.one': '只能选择 1 张照片。请先取消已选的照片再选择其他照片。',
  'pick.add': '选择 {{name}}',
  'pick.remove': '取消选择 {{name}}',
  'pick.picked': '已选',
  'pick.pick': '选择',
  'unsure.label': '不确定',
  'unsure.add': '将 {{name}} 标记为不确定',
  'unsure.remove': '取消 {{name}} 的不确定标记',
  'viewer.close': '关闭',
  'viewer.previous': '上一张',
  'viewer.next': '下一张',
  'viewer.position': '第 {{index}} / {{total}} 张',
  'viewer.keys': '← → 浏览 · P 或空格 选择 · Esc 关闭',
  'send.title': '提交您的选择？',
  'send.body': '您选择了 {{count}} 张照片。提交后摄影师会收到这些照片，选择将无法再更改。',
  'send.body.one': '您选择了 1 张照片。提交后摄影师会收到这张照片，选择将无法再更改。',
  'send.confirm': '提交',
  'send.cancel': '继续选择',
  'send.saving': '正在保存您的选择…',
  'send.sending': '正在提交…',
  'send.none': '请先至少选择一张照片。',
  'sent.title': '您的选择已发送给摄影师',
  'sent.body': '以下是您选择的 {{count}} 张照片。',
  'sent.body.one': '以下是您选择的照片。',
  'comment.label': '您的留言',
  'comment.placeholder': '给摄影师写下对这张照片的说明',
  'comment.count': '{{count}} / {{limit}} 字',
  'comment.save': '保存留言',
  'comment.saving': '正在保存…',
  'comment.saved': '留言已保存',
  'comment.tooLong': '留言最多 {{limit}} 个字符。',
  'comment.invalid': '无法保存此留言：请删除不可见字符或控制字符。',
};

const tables: Record<Language, Record<string, string>> = { en, zh };

export type Values = Record<string, string | number>;

// The text of `key` in `language` with `values` put in; the ".one" variant
// when `count` is 1 and the key has one.
export function text(language: Language, key: TextKey, values: Values = {}): string {
  const table = tables[language];
  const template = (values.count === 1 && table[`${key}.one`]) || table[key] || en[key] || key;
  return template.replace(/\{\{(\w+)\}\}/g, (whole, name: string) =>
    name in values ? String(values[name]) : whole,
  );
}

// Every key of the table, for checking both languages hold the same ones.
export function keysOf(language: Language): string[] {
  return Object.keys(tables[language]);
}
