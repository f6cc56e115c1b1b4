package kxtest;

/** Ends the process through System.exit with the status given. */
public final class Exit {
  public static void main(String[] args) {
    System.exit(Integer.parseInt(args[0]));
  }
}
