// Temporary boot until the console shell lands: /login and a placeholder.
import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { BrowserRouter, Route, Routes } from 'react-router'
import { HeroUIProvider } from '@heroui/system'

export function boot(root: HTMLElement): void {
  createRoot(root).render(
    <StrictMode>
      <HeroUIProvider>
        <BrowserRouter>
          <Routes>
            <Route path="/login" element={<main className="p-6">登录</main>} />
            <Route path="*" element={<main className="p-6">Pelkor Quorin · 赋码中台</main>} />
          </Routes>
        </BrowserRouter>
      </HeroUIProvider>
    </StrictMode>,
  )
}
