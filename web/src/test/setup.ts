import '@testing-library/jest-dom/vitest'
import { afterEach } from 'vitest'

afterEach(() => {
  try {
    window.sessionStorage.clear()
    window.localStorage.clear()
  } catch {
    // a test replaced storage
  }
})
