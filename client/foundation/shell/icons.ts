// The line icon drawn beside each sidebar entry.

import type { Component } from 'svelte';
import Bot from '@lucide/svelte/icons/bot';
import BookOpen from '@lucide/svelte/icons/book-open';
import CalendarDays from '@lucide/svelte/icons/calendar-days';
import Camera from '@lucide/svelte/icons/camera';
import ChartColumn from '@lucide/svelte/icons/chart-column';
import ChartGantt from '@lucide/svelte/icons/chart-gantt';
import ClipboardCheck from '@lucide/svelte/icons/clipboard-check';
import Eye from '@lucide/svelte/icons/eye';
import FileKey from '@lucide/svelte/icons/file-key';
import FileText from '@lucide/svelte/icons/file-text';
import FlaskConical from '@lucide/svelte/icons/flask-conical';
import Gavel from '@lucide/svelte/icons/gavel';
import GraduationCap from '@lucide/svelte/icons/graduation-cap';
import HardHat from '@lucide/svelte/icons/hard-hat';
import LayoutDashboard from '@lucide/svelte/icons/layout-dashboard';
import ListChecks from '@lucide/svelte/icons/list-checks';
import Lock from '@lucide/svelte/icons/lock';
import Mail from '@lucide/svelte/icons/mail';
import MessageSquare from '@lucide/svelte/icons/message-square';
import Package from '@lucide/svelte/icons/package';
import Presentation from '@lucide/svelte/icons/presentation';
import ScrollText from '@lucide/svelte/icons/scroll-text';
import Send from '@lucide/svelte/icons/send';
import Settings from '@lucide/svelte/icons/settings';
import Shield from '@lucide/svelte/icons/shield';
import Signature from '@lucide/svelte/icons/signature';
import Siren from '@lucide/svelte/icons/siren';
import UserPlus from '@lucide/svelte/icons/user-plus';
import Users from '@lucide/svelte/icons/users';
import Wrench from '@lucide/svelte/icons/wrench';
import type { SidebarIcon } from '$foundation/context/sidebar';

export type IconComponent = Component<{ size?: number; 'aria-hidden'?: boolean | 'true' | 'false'; class?: string }>;

export const SIDEBAR_ICONS: Record<SidebarIcon, IconComponent> = {
  dashboard: LayoutDashboard,
  'my-items': ListChecks,
  reports: ChartColumn,
  admin: Shield,
  directory: Users,
  mail: Mail,
  'ai-chat': Bot,
  documents: FileText,
  procurement: Package,
  contracts: Signature,
  inspections: ClipboardCheck,
  incidents: Siren,
  observations: Eye,
  sds: FlaskConical,
  equipment: HardHat,
  permits: FileKey,
  submittals: Send,
  program: ChartGantt,
  bookings: CalendarDays,
  'method-statements': ScrollText,
  inductions: GraduationCap,
  'site-diary': BookOpen,
  'site-messages': MessageSquare,
  photos: Camera,
  meetings: Users,
  whiteboard: Presentation,
  tenders: Gavel,
  settings: Settings,
  tools: Wrench,
  permissions: Lock,
  'user-applications': UserPlus
};
