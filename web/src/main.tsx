import "./index.css";
import { boot } from "./shell/boot";

boot(document.getElementById("root") as HTMLElement);
